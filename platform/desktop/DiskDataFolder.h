#pragma once
// The app's persistent data folder on disk.
//
//   DiskDataFolder files("/home/me/.local/share/pitstop");
//   files.write_text("Tarnwick_SelfCrossPromo.json", text);
//   files.read_text(files.path() + "/Tarnwick_SelfCrossPromo.json"); // a full path inside works too
//
// A name is one file name inside the folder, or a full path to such a file. Anything else (empty, ".",
// "..", a sub-path, a path elsewhere, a NUL byte) is refused: false or nullopt, nothing touched. A write
// goes to a temporary file in the folder, is flushed to disk and renamed over the old one, so a crash
// leaves the old file or the new one. The folder is made (mode 0700) when it does not exist.
// A throwaway folder (a run that deletes it when it ends: the explorer's, a scenario's) writes the same way
// but never syncs: a kill of the process still keeps every write that returned.

#include <pitstop/services/DataFolder.h>

#include <cstdint>
#include <filesystem>

namespace pitstop {

class DiskDataFolder : public DataFolder {
public:
    enum class Durability { Durable, Throwaway };

    explicit DiskDataFolder(std::string folder, Durability durability = Durability::Durable);

    std::string path() const override { return folder_.string(); }
    bool exists(std::string_view name) const override;
    std::optional<std::string> read_text(std::string_view name) const override;
    bool write_text(std::string_view name, std::string_view text) override;
    bool write_bytes(std::string_view name, std::span<const std::uint8_t> bytes) override;
    bool remove(std::string_view name) override;

    // The file's full path; nullopt for a name that is refused.
    std::optional<std::filesystem::path> resolve(std::string_view name) const;
    // The syncs to the disk the folder's writes have asked for.
    std::uint64_t syncs() const { return syncs_; }

private:
    bool write_file(std::string_view name, const char* data, std::size_t size);

    std::filesystem::path folder_;
    Durability durability_;
    std::uint64_t syncs_ = 0;
};

}
