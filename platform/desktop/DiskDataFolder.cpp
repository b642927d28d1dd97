#include <pitstop/platform/desktop/DiskDataFolder.h>

#include <pitstop/base/AtomicFile.h>
#include <pitstop/base/ReadFile.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

fs::path normal_absolute(const fs::path& p)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    if (ec)
        absolute = p;
    fs::path normal = absolute.lexically_normal();
    // "dir/" normalises to "dir/" with an empty last element; drop it so parents compare equal.
    if (!normal.empty() && normal.filename().empty())
        normal = normal.parent_path();
    return normal;
}

}

DiskDataFolder::DiskDataFolder(std::string folder, Durability durability)
    : folder_(normal_absolute(folder)), durability_(durability)
{
    std::error_code ec;
    if (!fs::exists(folder_, ec)) {
        fs::create_directories(folder_, ec);
        ::chmod(folder_.c_str(), 0700);
    }
}

std::optional<fs::path> DiskDataFolder::resolve(std::string_view name) const
{
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path given { std::string(name) };
    if (given.is_absolute()) {
        fs::path normal = normal_absolute(given);
        if (normal.parent_path() != folder_)
            return std::nullopt;
        given = normal.filename();
    }
    // Exactly one element, and a real file name.
    if (given.has_parent_path() || given == "." || given == ".." || given.filename() != given)
        return std::nullopt;
    return folder_ / given;
}

bool DiskDataFolder::exists(std::string_view name) const
{
    auto file = resolve(name);
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

std::optional<std::string> DiskDataFolder::read_text(std::string_view name) const
{
    auto file = resolve(name);
    if (!file)
        return std::nullopt;
    auto text = read_file(*file);
    if (!text)
        return std::nullopt;
    return std::move(*text);
}

bool DiskDataFolder::write_text(std::string_view name, std::string_view text)
{
    return write_file(name, text.data(), text.size());
}

bool DiskDataFolder::write_bytes(std::string_view name, std::span<const std::uint8_t> bytes)
{
    return write_file(name, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool DiskDataFolder::write_file(std::string_view name, const char* data, std::size_t size)
{
    auto file = resolve(name);
    if (!file)
        return false;
    // Private to the user, and hidden while it is written (a listing of the folder skips it).
    // A throwaway folder (the explorer's) is never flushed to the device: nobody keeps it past a power cut.
    const bool durable = durability_ == Durability::Durable;
    AtomicWriteOptions options { .mode = 0600,
        .temporary = folder_ / ("." + file->filename().string() + ".tmp-" + std::to_string(::getpid())),
        .sync = durable };
    if (!write_file_atomically(*file, std::string_view(data, size), options))
        return false;
    if (durable)
        syncs_ += 2; // the file and its folder
    return true;
}

bool DiskDataFolder::remove(std::string_view name)
{
    auto file = resolve(name);
    return file && ::unlink(file->c_str()) == 0;
}

}
