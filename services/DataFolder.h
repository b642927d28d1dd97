#pragma once
// Files in the app's persistent data folder. Names are file names inside the folder; a write replaces
// the file atomically, so a crash leaves the old file or the new one, never a mix.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pitstop {

class DataFolder {
public:
    virtual ~DataFolder() = default;
    virtual std::string path() const = 0; // the folder itself, for the file paths that log lines name
    virtual bool exists(std::string_view name) const = 0;
    virtual std::optional<std::string> read_text(std::string_view name) const = 0;
    virtual bool write_text(std::string_view name, std::string_view text) = 0;
    virtual bool write_bytes(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
    virtual bool remove(std::string_view name) = 0;
};

}
