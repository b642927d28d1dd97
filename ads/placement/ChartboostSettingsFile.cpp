#include <pitstop/ads/placement/ChartboostSettingsFile.h>

#include <pitstop/base/ReadFile.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitstop {

namespace {

std::string system_error(const std::string& what, const std::filesystem::path& path)
{
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// Writes all of `text` to a new file at `path` and flushes it to the disk.
std::optional<std::string> write_durably(const std::filesystem::path& path, const std::string& text)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return system_error("cannot create", path);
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

std::optional<std::string> write_chartboost_settings(
    const std::filesystem::path& file, std::string_view app_id, std::string_view app_signature)
{
    nlohmann::json settings = nlohmann::json::object();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        auto text = read_file(file, max_text_file_bytes);
        if (!text)
            return text.error();
        settings = nlohmann::json::parse(*text, nullptr, false);
        if (settings.is_discarded() || !settings.is_object())
            return "not a JSON object, left unchanged: " + file.string();
    } else if (ec) {
        return "cannot inspect " + file.string() + ": " + ec.message();
    }

    settings[kChartboostAppIdKey] = std::string(app_id);
    settings[kChartboostSignatureKey] = std::string(app_signature);
    // Invalid UTF-8 in the credentials must not be written as a broken document.
    std::string text;
    try {
        text = settings.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return std::string("cannot encode the settings: ") + e.what();
    }

    auto temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    std::filesystem::remove(temporary, ec);
    if (auto error = write_durably(temporary, text)) {
        std::filesystem::remove(temporary, ec);
        return error;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        auto error = system_error("cannot replace", file);
        std::filesystem::remove(temporary, ec);
        return error;
    }
    sync_directory(file.parent_path());
    return std::nullopt;
}

}
