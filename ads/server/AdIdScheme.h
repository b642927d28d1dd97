#pragma once
// The constants of the identifier encoding shared with the configuration server. The device's decoder
// (AdIdDecoder) and the studio's encoder (`pitstop adconfig`) both read them from here, so the two sides
// cannot drift apart.
//
// Character selection (Unity Ads game ids): the characters at kFirstPosition and kSecondPosition, then every
// kRunStep-th character from kRunStart on; the rest is filler. Number recombination (AdMob ad-unit and app
// ids): kPrefixLength characters pass through ("ca-app-pub-"), the first number travels multiplied by
// kDivisor, the second as first minus second. kDivisor keeps every 16-digit publisher number inside a
// signed 64-bit integer once multiplied.

#include <cstdint>

namespace pitstop::ad_id_scheme {

inline constexpr int kFirstPosition = 2;
inline constexpr int kSecondPosition = 5;
inline constexpr int kRunStart = 8;
inline constexpr int kRunStep = 3;
inline constexpr int kPrefixLength = 11;
inline constexpr std::int64_t kDivisor = 613;

static_assert(0 <= kFirstPosition && kFirstPosition < kSecondPosition && kSecondPosition < kRunStart);
static_assert(kRunStep > 0 && kPrefixLength > 0 && kDivisor > 0);
static_assert(INT64_MAX / kDivisor >= 9999999999999999, "a 16-digit publisher number must fit once multiplied");

}
