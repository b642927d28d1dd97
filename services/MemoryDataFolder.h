#pragma once
// A data folder that lives in memory only, for tests and hosts that keep nothing on disk. A name is a plain
// file name or path() + "/" + that name; anything else (empty, a sub-path, a NUL) is refused, as the disk
// folder refuses names that leave the folder.
//
//   MemoryDataFolder files;
//   files.write_text("promo.json", "{}");

#include <pitstop/services/DataFolder.h>

#include <map>
#include <string>

namespace pitstop {

class MemoryDataFolder : public DataFolder {
public:
    std::string path() const override { return "/memory"; }
    bool exists(std::string_view name) const override;
    std::optional<std::string> read_text(std::string_view name) const override;
    bool write_text(std::string_view name, std::string_view text) override;
    bool write_bytes(std::string_view name, std::span<const std::uint8_t> bytes) override;
    bool remove(std::string_view name) override;

private:
    // The plain file name, or nullopt for a refused name.
    static std::optional<std::string_view> file_name(std::string_view name);
    std::map<std::string, std::string, std::less<>> files_;
};

}
