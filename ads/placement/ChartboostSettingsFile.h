#pragma once
// The authoring-time hook of `AdsIds_GT`: when the scene authors change the Chartboost app id or
// signature, they are written into the project's Chartboost settings file, which the Chartboost service
// reads when it starts. Nothing on the device calls this.
//
//   if (auto error = write_chartboost_settings("ChartboostSettings.json", id, signature))
//       report(*error);
//
// The file is a JSON object; the Android build's credentials are its members "androidAppId" and
// "androidAppSignature". Other members are kept as they are. The file is replaced atomically (a sibling
// temporary file, flushed, then renamed over it), so a failure leaves the old file whole. A file that is
// there but is not a JSON object is left alone and reported.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pitstop {

inline constexpr const char* kChartboostAppIdKey = "androidAppId";
inline constexpr const char* kChartboostSignatureKey = "androidAppSignature";

// Nothing on success, otherwise what went wrong.
std::optional<std::string> write_chartboost_settings(
    const std::filesystem::path& file, std::string_view app_id, std::string_view app_signature);

}
