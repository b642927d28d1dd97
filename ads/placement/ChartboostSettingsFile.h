#pragma once
// The authoring-time hook of `AdsIds_GT`: when the scene authors change the Chartboost app id or
// signature, they are written into the project's Chartboost settings file, which the Chartboost service
// reads when it starts. Nothing on the device calls this.
//
//   auto settings = read_chartboost_settings("ChartboostSettings.json");   // refused: file left alone
//   if (!settings) report(settings.error());
//   else if (auto written = write_chartboost_settings(path, std::move(*settings), id, signature); !written)
//       report(written.error());
//
// The file is a JSON object; the Android build's credentials are its members "androidAppId" and
// "androidAppSignature". Other members are kept as they are, in their order, and the file keeps its
// permissions. The file is replaced atomically (a sibling temporary file, flushed, then renamed over it), so
// a failure leaves the old file whole. A file that is there but is not a JSON object, or that nests arrays
// and objects deeper than kChartboostSettingsMaxDepth, is left alone and reported with its name.

#include <pitstop/base/Result.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pitstop {

inline constexpr const char* kChartboostAppIdKey = "androidAppId";
inline constexpr const char* kChartboostSignatureKey = "androidAppSignature";
// Writing the settings back recurses once per level, so deeper files are refused (as scene files are).
inline constexpr int kChartboostSettingsMaxDepth = 200;

struct ChartboostSettings {
    nlohmann::ordered_json members = nlohmann::ordered_json::object();
    std::optional<mode_t> mode; // the existing file's permissions; none for a new file
};

// The settings file as it is; an empty object when there is none yet.
Result<ChartboostSettings> read_chartboost_settings(const std::filesystem::path& file);

// Sets the two credentials in `settings` and replaces the file with them.
Result<void> write_chartboost_settings(const std::filesystem::path& file, ChartboostSettings settings,
    std::string_view app_id, std::string_view app_signature);

// Both steps.
Result<void> write_chartboost_settings(
    const std::filesystem::path& file, std::string_view app_id, std::string_view app_signature);

}
