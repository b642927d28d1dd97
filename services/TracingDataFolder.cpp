/*
 * Each write goes to the wrapped folder first; its result, the name and the content then pass
 * through one shared method, which emits the trace event and returns the result unchanged, so
 * failed writes are traced too.
 */
#include <pitstop/services/TracingDataFolder.h>

#include <pitstop/services/BodyDigest.h>
#include <pitstop/services/Trace.h>

namespace pitstop {

bool TracingDataFolder::write_text(std::string_view name, std::string_view text)
{
    return record(name, text, inner_.write_text(name, text));
}

bool TracingDataFolder::write_bytes(std::string_view name, std::span<const std::uint8_t> bytes)
{
    // The bytes are viewed as characters without copying.
    return record(name, { reinterpret_cast<const char*>(bytes.data()), bytes.size() }, inner_.write_bytes(name, bytes));
}

bool TracingDataFolder::record(std::string_view name, std::string_view content, bool written)
{
    trace_.event({ .kind = TraceKind::Download,
        .name = "cache write",
        .args = { { "file", std::string(name) }, { "bytes", std::to_string(content.size()) },
            { "written", written ? "true" : "false" }, { "digest", body_digest(content) } } });
    return written;
}

}
