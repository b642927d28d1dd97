/*
 * Turns an app's plain ad settings into the encoded JSON entry and joins such entries into one
 * document. The two id encoders place or recompute the parts of an id as the scheme asks, then run
 * the matching decoder on the result and refuse an id that does not come back exactly.
 * encode_ad_entry uses them for its five ids, and make_ad_document checks each finished entry
 * again before adding it. A failure comes back as an Error with its reason, and no partial result
 * is returned.
 */
#include <pitstop/tools/AdConfigEncoder.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/ads/server/AdIdDecoder.h>
#include <pitstop/ads/server/AdIdScheme.h>
#include <pitstop/ads/server/AdIdsConstants.h>
#include <pitstop/base/JsonText.h>
#include <pitstop/base/Utf16Units.h>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace pitstop {

namespace {

Error fail(std::string why) { return Error { std::move(why) }; }

bool has_brace(std::string_view text) { return text.find_first_of("{}") != std::string_view::npos; }

// An empty piece needs its own test, because find_first_not_of finds nothing wrong in it. Leading
// zeros pass here: "007" becomes 7 and is caught later, when the decoded id differs from the
// original.
std::optional<std::int64_t> parse_digits(std::string_view piece)
{
    // Digits only: no sign, as the server writes its indices.
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    auto value = parse_whole<std::int64_t>(piece);
    return value ? std::optional(*value) : std::nullopt;
}

// An empty optional does not equal Unity, so an app without a preference gets the AdMob text; the
// flag written beside it in the entry tells that it does not count.
std::string_view priority_text(const std::optional<AdNetworkFirst>& first)
{
    return first == AdNetworkFirst::Unity ? AdIdsConstants::AdPeriorityUnity : AdIdsConstants::AdPeriorityAdmob;
}

}

Result<std::string> encode_unity_id(std::string_view game_id)
{
    using namespace ad_id_scheme;
    // The decoder counts positions in UTF-16 units, so each character of the id takes one slot; a character
    // outside the Basic Multilingual Plane would need two, which the scheme's positions cannot hold.
    std::vector<std::string_view> characters;
    // The pieces are views into game_id, cut at character borders, so a character of several bytes
    // stays whole in its slot.
    for (std::size_t pos = 0; pos < game_id.size();) {
        const auto c = utf8_character_at(game_id, pos);
        if (!c)
            return fail("the Unity Ads game id is not valid UTF-8");
        if (c->units != 1)
            return fail("the Unity Ads game id holds a character outside the Basic Multilingual Plane");
        characters.push_back(game_id.substr(pos, c->bytes));
        pos += c->bytes;
    }
    if (characters.size() < 2)
        return fail("a Unity Ads game id needs at least 2 characters");
    // The first two characters have fixed positions and the rest follow at a regular step. With
    // five characters the last is the third of the run, at kRunStart + 2 * kRunStep. Two
    // characters are handled apart, as the unsigned 2 - 3 would wrap around.
    const std::size_t last = characters.size() == 2
        ? static_cast<std::size_t>(kSecondPosition)
        : static_cast<std::size_t>(kRunStart) + (characters.size() - 3) * static_cast<std::size_t>(kRunStep);
    // Filler digits: a fixed pattern, so the same id always encodes the same way.
    std::vector<std::string> slots(last + 1);
    // The pattern starts 3, 0, 7, 4. All slots are filled first, and the characters of the id then
    // replace the filler at their positions.
    for (std::size_t p = 0; p < slots.size(); ++p)
        slots[p] = std::string(1, static_cast<char>('0' + (p * 7 + 3) % 10));
    slots[kFirstPosition] = characters[0];
    slots[kSecondPosition] = characters[1];
    for (std::size_t i = 2; i < characters.size(); ++i)
        slots[kRunStart + (i - 2) * kRunStep] = characters[i];
    std::string encoded;
    for (const auto& slot : slots)
        encoded += slot;
    if (decode_unity_id(encoded) != game_id)
        return fail("the Unity Ads game id does not survive encoding");
    return encoded;
}

// Keeps the prefix and replaces the two numbers after it: the first is multiplied by kDivisor, the
// second becomes the difference. For 20 and 7 the difference is 13, from which 20 - 13 gives the 7
// back. For 7 and 20 it is -13, so the encoded text may hold a minus sign.
Result<std::string> encode_number_id(std::string_view id, char separator)
{
    using namespace ad_id_scheme;
    const auto units = utf16_length(id);
    if (!units)
        return fail("the identifier is not valid UTF-8");
    // The prefix is counted in UTF-16 units, as the decoder counts it.
    const auto prefix_bytes = utf8_prefix_bytes(id, kPrefixLength);
    // A missing prefix length has two causes. If the id has more units than the prefix, the border
    // fell inside a character; otherwise the id is too short, which the next test reports along
    // with an id that ends right at the prefix.
    if (*units > static_cast<std::size_t>(kPrefixLength) && !prefix_bytes)
        return fail("\"" + std::string(id) + "\" splits a character at the end of its "
                + std::to_string(kPrefixLength) + " prefix characters");
    if (!prefix_bytes || id.size() <= *prefix_bytes)
        return fail("\"" + std::string(id) + "\" is too short for " + std::to_string(kPrefixLength)
                + " prefix characters and two numbers");
    const auto prefix = id.substr(0, *prefix_bytes);
    const auto rest = id.substr(*prefix_bytes);
    // The search starts after the prefix, so separators inside the prefix do not count. Exactly
    // one is accepted in the rest.
    const auto cut = rest.find(separator);
    if (cut == std::string_view::npos || rest.find(separator, cut + 1) != std::string_view::npos)
        return fail("\"" + std::string(id) + "\" is not two numbers joined by '" + separator + "' after the prefix");
    const auto first = parse_digits(rest.substr(0, cut));
    const auto second = parse_digits(rest.substr(cut + 1));
    if (!first || !second)
        return fail("\"" + std::string(id) + "\" does not hold two decimal numbers after the prefix");
    std::int64_t a = 0;
    // The builtin returns true when the product does not fit, which avoids the undefined behaviour
    // of a signed overflow.
    if (__builtin_mul_overflow(*first, kDivisor, &a))
        return fail("the first number of \"" + std::string(id) + "\" is too large for the scheme");
    const std::int64_t b = *first - *second; // both non-negative: cannot overflow
    std::string encoded(prefix);
    encoded += std::to_string(a);
    encoded += separator;
    encoded += std::to_string(b);
    if (decode_number_id(encoded, separator) != id)
        return fail("\"" + std::string(id) + "\" does not survive encoding (a number with leading zeros?)");
    return encoded;
}

Result<std::string> encode_ad_entry(const AdAppConfig& app)
{
    if (app.bundle_id.empty())
        return fail("the bundle id is empty");
    if (has_brace(app.bundle_id))
        return fail("the bundle id holds a brace");
    struct Id {
        const char* what;
        Result<std::string> encoded;
    };
    // All five are encoded before one is checked, and the first failure in this order is the one
    // reported. The members below pick their ids by index, so the order must not change on its
    // own.
    Id ids[5] = {
        { "Unity Ads game id", encode_unity_id(app.unity_game_id) },
        { "banner id", encode_number_id(app.banner_id, kAdUnitSeparator) },
        { "interstitial id", encode_number_id(app.interstitial_id, kAdUnitSeparator) },
        { "rewarded id", encode_number_id(app.rewarded_id, kAdUnitSeparator) },
        { "app id", encode_number_id(app.app_id, kAppIdSeparator) },
    };
    for (auto& id : ids) {
        if (!id.encoded)
            return fail(std::string(id.what) + ": " + id.encoded.error());
        if (has_brace(*id.encoded))
            return fail(std::string(id.what) + ": holds a brace");
    }

    // The ordered type writes members in the order they are added here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json entry;
    entry["BundleId"] = app.bundle_id;
    entry["isStaticAdPeriorityMatters"] = app.static_first.has_value();
    entry["StaticAdPeriority"] = priority_text(app.static_first);
    entry["isBannerAdPeriorityMatters"] = app.banner_first.has_value();
    entry["BannerAdPeriority"] = priority_text(app.banner_first);
    entry["isRewardedAdPeriorityMatters"] = app.rewarded_first.has_value();
    entry["RewardedAdPeriority"] = priority_text(app.rewarded_first);
    entry["UnityAdIds"] = *ids[0].encoded;
    entry["AdmobBannerAdIds"] = *ids[1].encoded;
    entry["AdmobInsterstitialAdIds"] = *ids[2].encoded;
    entry["AdmobRewardedAdIds"] = *ids[3].encoded;
    entry["AdmobAppId"] = *ids[4].encoded;
    // dump() throws on text that is not valid UTF-8. The ids were checked by their encoders, which
    // leaves the bundle id as the cause.
    try {
        return entry.dump();
    } catch (const nlohmann::json::exception&) {
        return fail("the bundle id is not valid UTF-8");
    }
}

Result<std::string> make_ad_document(const std::vector<std::string>& entries)
{
    std::string doc = "{\"apps\":[";
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const std::string where = "entry " + std::to_string(n + 1) + ": ";
        // Ordered, so that the entry keeps its members' order.
        auto json = parse_ordered_json_text(entries[n]);
        if (!json || !json->is_object())
            return fail(where + "not a JSON object");
        // Entries must be flat, and neither names nor strings may hold a brace, so the only braces
        // in an accepted entry are its own outer pair. The string is read only after is_string(),
        // since get would throw on another type.
        for (const auto& [name, value] : json->items()) {
            if (value.is_object() || value.is_array())
                return fail(where + "member " + name + " is not a plain value");
            if (has_brace(name) || (value.is_string() && has_brace(value.get<std::string>())))
                return fail(where + "member " + name + " holds a brace");
        }
        // Each entry gets a line of its own, with the comma at the end of the line before. Without
        // entries the document is {"apps":[]} and a newline.
        doc += n == 0 ? "\n" : ",\n";
        doc += json->dump();
    }
    doc += entries.empty() ? "]}\n" : "\n]}\n";
    return doc;
}

}
