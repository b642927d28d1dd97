#include <pitstop/ads/placement/ChartboostSettingsFile.h>

#include <pitstop/base/JsonText.h>
#include <pitstop/base/ReadFile.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {

namespace {

std::string system_error(const std::string& what, const std::filesystem::path& path)
{
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Writes all of `text` to a new file at `path` with permissions `mode` (when given) and flushes it.
std::optional<std::string> write_durably(
    const std::filesystem::path& path, const std::string& text, std::optional<mode_t> mode)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode.value_or(0644));
    if (fd < 0)
        return system_error("cannot create", path);
    // The creation mode passes through the umask; an existing file's own permissions are put back whole.
    if (mode && ::fchmod(fd, *mode) != 0) {
        auto error = system_error("cannot set the permissions of", path);
        ::close(fd);
        return error;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            auto error = system_error("cannot write", path);
            ::close(fd);
            return error;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        auto error = system_error("cannot flush", path);
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0)
        return system_error("cannot close", path);
    return std::nullopt;
}

void sync_directory(const std::filesystem::path& dir)
{
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}

Result<ChartboostSettings> read_chartboost_settings(const std::filesystem::path& file)
{
    ChartboostSettings settings;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return settings;
        return Error { system_error("cannot inspect", file) };
    }
    auto text = read_file(file, max_text_file_bytes);
    if (!text)
        return Error { text.error() };
    auto parsed = parse_ordered_json_text(*text, kChartboostSettingsMaxDepth);
    if (!parsed)
        return Error { "not readable as settings (" + parsed.error() + "), left unchanged: " + file.string() };
    if (!parsed->is_object())
        return Error { "not a JSON object, left unchanged: " + file.string() };
    settings.members = std::move(*parsed);
    settings.mode = info.st_mode & 07777;
    return settings;
}

Result<void> write_chartboost_settings(const std::filesystem::path& file, ChartboostSettings settings,
    std::string_view app_id, std::string_view app_signature)
{
    settings.members[kChartboostAppIdKey] = std::string(app_id);
    settings.members[kChartboostSignatureKey] = std::string(app_signature);
    // Invalid UTF-8 in the credentials must not be written as a broken document.
    std::string text;
    try {
        text = settings.members.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return Error { std::string("cannot encode the settings: ") + e.what() };
    }

    std::error_code ec;
    auto temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    std::filesystem::remove(temporary, ec);
    if (auto error = write_durably(temporary, text, settings.mode)) {
        std::filesystem::remove(temporary, ec);
        return Error { *error };
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        auto error = system_error("cannot replace", file);
        std::filesystem::remove(temporary, ec);
        return Error { error };
    }
    sync_directory(file.parent_path());
    return {};
}

Result<void> write_chartboost_settings(
    const std::filesystem::path& file, std::string_view app_id, std::string_view app_signature)
{
    auto settings = read_chartboost_settings(file);
    if (!settings)
        return Error { settings.error() };
    return write_chartboost_settings(file, std::move(*settings), app_id, app_signature);
}

}
