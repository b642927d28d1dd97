/*
 * Replaces a file by writing a temporary one and renaming it over the target with POSIX calls.
 * write_file_atomically picks the temporary name and cleans up, while write_new_file creates,
 * fills and flushes. Messages come from errno, so each failure path builds its error before a
 * close or remove can overwrite it.
 */
#include <pitstop/base/AtomicFile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {

namespace {

Error system_error(const std::string& what, const std::filesystem::path& path)
{
    return Error { what + " " + path.string() + ": " + std::strerror(errno) };
}

// All of `bytes` in a new file at `path`, flushed to the device when `sync`.
Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode,
    bool sync)
{
    // O_EXCL makes the call fail if the name already exists, so bytes never land in a file that
    // something else created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.value_or(0644));
    if (fd < 0)
        return system_error("cannot create", path);
    // The creation mode passes through the umask; the permissions asked for are put back whole.
    if (mode && ::fchmod(fd, *mode) != 0) {
        auto error = system_error("cannot set the permissions of", path);
        ::close(fd);
        return error;
    }
    // A write may take only part of the bytes: if 4096 of 10000 go out, the next round starts at
    // 4096 and asks for 5904. Empty input skips the loop and leaves an empty file.
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            auto error = system_error("cannot write", path);
            ::close(fd);
            return error;
        }
        written += static_cast<std::size_t>(n);
    }
    if (sync && ::fsync(fd) != 0) {
        auto error = system_error("cannot flush", path);
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0)
        return system_error("cannot close", path);
    return {};
}

void sync_folder(const std::filesystem::path& folder)
{
    // A bare name such as settings.json has an empty parent path, which means the current folder.
    // Failures are ignored, as the rename has already happened.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}

Result<void> write_file_atomically(const std::filesystem::path& file, std::string_view bytes,
    const AtomicWriteOptions& options)
{
    auto temporary = options.temporary;
    if (temporary.empty()) {
        temporary = file;
        temporary += ".tmp-" + std::to_string(::getpid());
    }
    std::error_code ec;
    std::filesystem::remove(temporary, ec); // one left by a process of the same id that was killed
    if (auto written = write_new_file(temporary, bytes, options.mode, options.sync); !written) {
        std::filesystem::remove(temporary, ec);
        return written;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        auto error = system_error("cannot replace", file);
        std::filesystem::remove(temporary, ec);
        return error;
    }
    if (options.sync)
        sync_folder(file.parent_path());
    return {};
}

}
