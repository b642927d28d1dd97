/*
 * Updates two credentials in a JSON settings file while preserving the rest. Reading yields the
 * parsed members together with the file's permissions, and writing sets the two keys, encodes the
 * whole document and only then replaces the file. Any failure on the way is returned before the
 * file is touched.
 */
#include <pitstop/ads/placement/ChartboostSettingsFile.h>

#include <pitstop/base/AtomicFile.h>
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

// Reads errno, so it must be called straight after the failing system call.
std::string system_error(const std::string& what, const std::filesystem::path& path)
{
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}

Result<ChartboostSettings> read_chartboost_settings(const std::filesystem::path& file)
{
    ChartboostSettings settings;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // Only a missing file counts as new and gives an empty object without a mode; other
        // failures, such as a denied directory, are errors.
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
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    settings.mode = info.st_mode & 07777;
    return settings;
}

Result<void> write_chartboost_settings(const std::filesystem::path& file, ChartboostSettings settings,
    std::string_view app_id, std::string_view app_signature)
{
    // An existing key keeps its place and a missing one is appended. The members must be an
    // object, since indexing another JSON type by key throws, and this is outside the try block.
    settings.members[kChartboostAppIdKey] = std::string(app_id);
    settings.members[kChartboostSignatureKey] = std::string(app_signature);
    // Invalid UTF-8 in the credentials must not be written as a broken document.
    std::string text;
    try {
        // dump throws on invalid UTF-8, before any file is opened.
        text = settings.members.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return Error { std::string("cannot encode the settings: ") + e.what() };
    }

    return write_file_atomically(file, text, { .mode = settings.mode });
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
