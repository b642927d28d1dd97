#pragma once
// The configuration server's side of the ad identifier encoding (the device's side is
// ads/server/AdIdDecoder.h; both use the constants of ads/server/AdIdScheme.h):
//
//   AdAppConfig app { "com.example.racer", "1234567", "ca-app-pub-1/2", ... };
//   auto entry = encode_ad_entry(app);                  // one entry of the document, one line of JSON
//   if (!entry) report(entry.error());                  // names the identifier and why it was refused
//   auto doc = make_ad_document({ *entry });            // {"apps":[...]} that the device's scanner reads
//
// Every encoded identifier is decoded again before it is accepted, so what the encoder hands out is exactly
// what a device will store; identifiers that cannot survive the trip (a unit number with leading zeros, a
// publisher number too large for the scheme) are refused with the reason.

#include <pitstop/base/Result.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

enum class AdNetworkFirst { Admob, Unity };

struct AdAppConfig {
    std::string bundle_id;
    std::string unity_game_id;
    std::string banner_id;
    std::string interstitial_id;
    std::string rewarded_id;
    std::string app_id;
    // An imposed network order per format; none leaves the order to the device's alternation.
    std::optional<AdNetworkFirst> static_first, banner_first, rewarded_first;
};

Result<std::string> encode_unity_id(std::string_view game_id);
Result<std::string> encode_number_id(std::string_view id, char separator);

// One entry: a flat JSON object with the twelve members, on one line.
Result<std::string> encode_ad_entry(const AdAppConfig& app);

// The document: a wrapper object whose only member is the array of entries. Each entry text must be a flat
// JSON object without a brace in any name or string, as the device's scanner cuts by braces alone.
Result<std::string> make_ad_document(const std::vector<std::string>& entries);

}
