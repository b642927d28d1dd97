#include <pitstop/platform/desktop/DiskDataFolder.h>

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

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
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
    return read_whole_file(*file);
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
    std::string temp = (folder_ / ("." + file->filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool durable = durability_ == Durability::Durable;
    bool ok = write_all(fd, data, size) && (!durable || (++syncs_, ::fsync(fd) == 0));
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file->c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is made durable through the folder.
    if (int dir = durable ? ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1; dir >= 0) {
        ++syncs_;
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool DiskDataFolder::remove(std::string_view name)
{
    auto file = resolve(name);
    return file && ::unlink(file->c_str()) == 0;
}

}
