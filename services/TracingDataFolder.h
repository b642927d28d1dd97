#pragma once
// A DataFolder that records each file written in the trace ("cache write": the file, its size, whether
// the write held and the digest of what was written), handing every call on to the folder it wraps.

#include <pitstop/services/DataFolder.h>
#include <pitstop/services/Forward.h>

namespace pitstop {

class TracingDataFolder final : public DataFolder {
public:
    TracingDataFolder(DataFolder& inner, Trace& trace) : inner_(inner), trace_(trace) {}

    std::string path() const override { return inner_.path(); }
    bool exists(std::string_view name) const override { return inner_.exists(name); }
    std::optional<std::string> read_text(std::string_view name) const override { return inner_.read_text(name); }
    bool write_text(std::string_view name, std::string_view text) override;
    bool write_bytes(std::string_view name, std::span<const std::uint8_t> bytes) override;
    bool remove(std::string_view name) override { return inner_.remove(name); }

private:
    bool record(std::string_view name, std::string_view content, bool written);

    DataFolder& inner_;
    Trace& trace_;
};

}
