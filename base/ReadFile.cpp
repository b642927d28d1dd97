/*
 * Opens the path, checks type and size on the open descriptor, then reads in blocks until the end
 * of the file. Each step that fails returns an Error starting with the path, and Descriptor closes
 * the file on every way out. read_whole_file runs the same steps and drops the error text.
 */
#include <pitstop/base/ReadFile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Owns one descriptor and closes it when the scope ends; a negative one, from a failed open, is
// left alone. Copying is deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// "16 MiB", or the bytes for a limit that is no whole number of mebibytes.
std::string limit_text(std::uintmax_t bytes)
{
    constexpr std::uintmax_t mebibyte = 1024 * 1024;
    if (bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a directory, not a file";
    if (S_ISFIFO(mode))
        return "is a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

}

Result<std::string> read_file(const std::filesystem::path& path, std::uintmax_t max_bytes)
{
    const std::string name = path.string();
    // Non-blocking so that opening a pipe cannot hang; the check below refuses it anyway.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return Error { name + ": cannot be read: " + reason(errno) };
    struct stat info {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0)
        return Error { name + ": cannot be read: " + reason(errno) };
    if (!S_ISREG(info.st_mode))
        return Error { name + ": " + kind_of(info.st_mode) };
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > max_bytes)
        return Error { name + ": " + std::to_string(size) + " bytes, more than the " + limit_text(max_bytes)
            + " a file may hold here" };
    std::string bytes;
    // Reserved only after the size check, so max_bytes bounds this request.
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    while (true) {
        auto n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the call before it read anything, so it is simply repeated.
            if (errno == EINTR)
                continue;
            return Error { name + ": cannot be read: " + reason(errno) };
        }
        if (n == 0)
            break;
        // Appended before the check, so the text can pass the limit by at most one buffer, 65536
        // bytes, before the read is given up.
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() > max_bytes)
            return Error { name + ": more than the " + limit_text(max_bytes) + " a file may hold here (it grew while read)" };
    }
    return bytes;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::uintmax_t max_bytes)
{
    auto bytes = read_file(path, max_bytes);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

}
