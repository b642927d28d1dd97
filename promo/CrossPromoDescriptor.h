#pragma once
// The cross-promotion descriptor: the studio's catalogue of apps to promote, as downloaded and cached.
//
//   if (auto desc = parse_descriptor(text)) ... desc->Items[i].Id ...
//
// Reading rules: the document is one JSON object; "Version" is an integer given as a number or as a
// string (anything else reads as 0); the Android list is the member "AppsList-Android" (missing reads as an
// empty list; null or any other value that is not an array is a parse error); other members are ignored at
// both levels.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

struct AppItem {
    std::string AppTitle;
    std::string IconUrl;
    std::string Id;
};

struct CrossPromoDescriptor {
    std::int32_t AppsCount = 0;
    std::int32_t Version = 0;
    std::vector<AppItem> Items;
};

inline constexpr std::string_view KEY_VERSION = "Version";
inline constexpr std::string_view KEY_APPLIST = "AppsList";
inline constexpr std::string_view KEY_ANDROID = "-Android";
inline constexpr std::string_view KEY_IOS = "-iOS";

// Decimal 32-bit signed text with optional surrounding white space and one leading sign; nullopt otherwise.
std::optional<std::int32_t> parse_int32_text(std::string_view text);

// The "Version" member's value: an integral number or integer text that fits 32 bits; 0 for anything else.
std::int32_t read_descriptor_version(const nlohmann::json& value);

// One app object; nullopt when it is not an object or a member holds something other than a string.
std::optional<AppItem> parse_app_item(const nlohmann::json& value);

// The whole document; nullopt when it is not a JSON object, a list entry is not an app object, or the
// Android list is present and something other than an array (null included).
std::optional<CrossPromoDescriptor> parse_descriptor(std::string_view text);

}
