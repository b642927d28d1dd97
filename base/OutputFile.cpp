/*
 * Owns one POSIX descriptor from opening to closing and remembers the first failure met on the
 * way. Opening checks the file's identity against the inputs before emptying it; writes and the
 * close then report through the same stored failure. A moved-from or closed object holds -1, which
 * keeps a descriptor from being closed twice.
 */
#include <pitstop/base/OutputFile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {

namespace fs = std::filesystem;

Result<OutputFile> OutputFile::open(std::string option, const fs::path& path, std::span<const fs::path> inputs,
    Mode mode, int permissions)
{
    // Built before `option` is moved into the object, since the later messages still need it.
    const std::string name = option + " " + path.string();
    if (path.empty())
        return Error { option + ": the path is empty" };
    // Neither truncated nor appended to at once: it may turn out to be one of the inputs. Non-blocking, so that
    // a pipe nobody reads is an error now instead of a wait after the run.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode == Mode::Append ? O_APPEND : 0);
    int fd = ::open(path.c_str(), flags, mode_t(permissions));
    if (fd < 0) {
        if (errno == ENXIO)
            return Error { name + ": cannot be opened: a pipe that no process reads" };
        return Error { name + ": cannot be opened: " + std::strerror(errno) };
    }
    // From here the object owns the descriptor, so every early return below closes it.
    OutputFile file(std::move(option), path, fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return file.fail("opened", errno);
    for (const auto& input : inputs) {
        struct stat other {};
        // An input that cannot be examined, such as a missing one, is passed over.
        if (::stat(input.c_str(), &other) == 0 && other.st_dev == info.st_dev && other.st_ino == info.st_ino)
            return Error { name + ": is also an input (" + input.string() + "); it would be overwritten" };
    }
    // Emptying must come after the input check, or a scenario named as its own output would
    // already be lost. Pipes and devices have no length to cut.
    if (mode == Mode::Replace && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        return file.fail("emptied", errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : option_(std::move(other.option_))
    , path_(std::move(other.path_))
    , fd_(std::exchange(other.fd_, -1))
    , failure_(std::move(other.failure_))
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        option_ = std::move(other.option_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        failure_ = std::move(other.failure_);
    }
    return *this;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Error OutputFile::fail(const char* what, int error)
{
    // Later failures return the first one's text, which names the original cause.
    if (failure_.empty())
        failure_ = option_ + " " + path_.string() + ": cannot be " + what + ": " + std::strerror(error);
    return Error { failure_ };
}

Result<void> OutputFile::write(std::string_view bytes)
{
    if (!failure_.empty())
        return Error { failure_ };
    if (fd_ < 0)
        return fail("written", EBADF);
    while (!bytes.empty()) {
        auto n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is treated as an I/O error; retrying it could loop
        // forever.
        if (n <= 0)
            return fail("written", n < 0 ? errno : EIO);
        // A write may take only part of the bytes, so the rest goes round again.
        bytes.remove_prefix(std::size_t(n));
    }
    return {};
}

Result<void> OutputFile::close()
{
    if (fd_ < 0)
        return failure_.empty() ? Result<void>() : Result<void>(Error { failure_ });
    // Given up before closing, so neither a second call nor the destructor closes a number that
    // may since belong to another file.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return fail("written", errno);
    // A write that failed earlier is reported here too, even when the close itself succeeds.
    if (!failure_.empty())
        return Error { failure_ };
    return {};
}

}
