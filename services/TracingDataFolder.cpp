#include <pitstop/services/TracingDataFolder.h>

#include <pitstop/services/Trace.h>

namespace pitstop {

bool TracingDataFolder::write_text(std::string_view name, std::string_view text)
{
    return record(name, text.size(), inner_.write_text(name, text));
}

bool TracingDataFolder::write_bytes(std::string_view name, std::span<const std::uint8_t> bytes)
{
    return record(name, bytes.size(), inner_.write_bytes(name, bytes));
}

bool TracingDataFolder::record(std::string_view name, std::size_t size, bool written)
{
    trace_.event({ .kind = TraceKind::Download,
        .name = "cache write",
        .args = { { "file", std::string(name) }, { "bytes", std::to_string(size) }, { "written", written ? "true" : "false" } } });
    return written;
}

}
