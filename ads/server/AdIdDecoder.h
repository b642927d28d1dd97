#pragma once
// Turns the encoded identifiers of the ad configuration document back into the identifiers the ad networks
// expect (the scheme is in AdIdScheme.h). Pure functions; nullopt when the text is not in the encoded form
// or not valid UTF-8, so what they return is always valid UTF-8. Positions and the prefix length count
// UTF-16 units, the unit of the server's strings (a character outside the Basic Multilingual Plane is two):
//
//   decode_unity_id("xx1xx2xx3")              // the selected characters
//   decode_number_id("ca-app-pub-2415.../...", '/')
//
// A number-recombination text is the prefix, then a signed decimal A, the separator and a signed decimal B
// (further pieces after another separator are ignored); the result is prefix, A / divisor (truncated toward
// zero), separator, A / divisor - B.

#include <optional>
#include <string>
#include <string_view>

namespace pitstop {

std::optional<std::string> decode_unity_id(std::string_view encoded);
std::optional<std::string> decode_number_id(std::string_view encoded, char separator);

// The separators of the AdMob identifier formats.
inline constexpr char kAdUnitSeparator = '/';
inline constexpr char kAppIdSeparator = '~';

}
