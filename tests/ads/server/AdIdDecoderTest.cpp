#include <pitstop/ads/server/AdIdDecoder.h>
#include <pitstop/ads/server/AdIdScheme.h>
#include <pitstop/ads/server/AdsCallingManager.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

using namespace ad_id_scheme;

// A text of `n` filler characters with `picks` placed at the given positions.
std::string filler(std::size_t n, std::vector<std::pair<int, char>> picks)
{
    std::string s(n, '.');
    for (auto [p, c] : picks)
        s[p] = c;
    return s;
}

TEST(UnityIdDecoding, SelectedCharactersAndRun)
{
    // Ends exactly before the run: just the two selected characters.
    EXPECT_EQ(decode_unity_id(filler(kRunStart, { { kFirstPosition, 'A' }, { kSecondPosition, 'B' } })), "AB");
    // A run position on the last character takes it.
    const std::size_t n = kRunStart + 2 * kRunStep + 1;
    EXPECT_EQ(decode_unity_id(filler(n, { { kFirstPosition, '1' }, { kSecondPosition, '2' }, { kRunStart, '3' },
                  { kRunStart + kRunStep, '4' }, { kRunStart + 2 * kRunStep, '5' } })),
        "12345");
    // One short of the next run position: the run stops before it.
    EXPECT_EQ(decode_unity_id(filler(kRunStart + kRunStep, { { kFirstPosition, '1' }, { kSecondPosition, '2' },
                  { kRunStart, '3' } })),
        "123");
    // Too short for the second selected position.
    EXPECT_EQ(decode_unity_id(std::string(kSecondPosition, '1')), std::nullopt);
    EXPECT_EQ(decode_unity_id(std::string(kSecondPosition + 1, '1')), "11");
}

// Positions count UTF-16 units: whatever the filler is made of, the same characters are selected, and a
// selection that would take half of a surrogate pair, or a text that is not UTF-8, does not decode.
TEST(UnityIdDecoding, FillerOfAnyCharactersCountsInUtf16Units)
{
    // `n` units of `fill`, with the id's characters at the selected positions. `fill` may be two units
    // wide; it then takes two slots, which the callers keep away from selected positions.
    auto text = [](const std::string& fill, std::size_t fill_units, std::vector<std::string> id) {
        const std::size_t units = id.size() == 2 ? kSecondPosition + 1 : kRunStart + kRunStep * (id.size() - 3) + 1;
        std::vector<std::string> slots(units, "");
        slots[kFirstPosition] = id[0];
        slots[kSecondPosition] = id[1];
        for (std::size_t i = 2; i < id.size(); ++i)
            slots[kRunStart + (i - 2) * kRunStep] = id[i];
        std::string out;
        for (std::size_t p = 0; p < slots.size(); ++p) {
            if (!slots[p].empty()) {
                out += slots[p];
            } else if (fill_units == 1) {
                out += fill;
            } else if (p + 1 < slots.size() && slots[p + 1].empty()) {
                out += fill;
                ++p;
            } else {
                out += "."; // one unit left before a selected position
            }
        }
        return out;
    };
    const std::vector<std::string> id = { "1", "2", "3", "4" };
    struct Case {
        const char* name;
        std::string encoded;
        std::optional<std::string> decoded;
    };
    const std::vector<Case> cases = {
        { "ascii filler", text(".", 1, id), "1234" },
        { "two-byte filler", text("\u00e9", 1, id), "1234" },
        { "three-byte filler", text("\u20ac", 1, id), "1234" },
        { "surrogate-pair filler", text("\U0001F600", 2, id), "1234" },
        { "non-ascii id characters", text(".", 1, { "\u00e9", "\u20ac", "x", "\u00fc" }), "\u00e9\u20acx\u00fc" },
        // A pair whose second half falls on the first selected position.
        { "pair on a selected position", "x\U0001F600" + text(".", 1, id).substr(kFirstPosition + 1), std::nullopt },
        { "pair as an id character", text(".", 1, { "\U0001F600", "2" }), std::nullopt },
        { "stray continuation byte", "\x80" + text(".", 1, id).substr(1), std::nullopt },
        { "overlong slash", text(".", 1, id) + "\xC0\xAF", std::nullopt },
        { "encoded surrogate", "\xED\xA0\x80" + text(".", 1, id).substr(1), std::nullopt },
        // Five units, in seven bytes: too short although the byte count would pass.
        { "short in units", "\u00e9\u00e9...", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_unity_id(c.encoded), c.decoded) << c.name;
}

struct NumberCase {
    std::string encoded;
    char separator;
    std::optional<std::string> decoded;
};

std::string prefix() { return std::string("ca-app-pub-").substr(0, kPrefixLength); }
std::string n(std::int64_t v) { return std::to_string(v); }

TEST(NumberIdDecoding, Table)
{
    const std::int64_t d = kDivisor;
    const std::vector<NumberCase> cases = {
        { prefix() + n(39 * d) + "/4", '/', prefix() + "39/35" },
        // Truncating division: the remainder of A is noise.
        { prefix() + n(39 * d + d - 1) + "/4", '/', prefix() + "39/35" },
        // A third piece is ignored.
        { prefix() + n(39 * d) + "/4/ignored", '/', prefix() + "39/35" },
        // B greater than H: a negative second number.
        { prefix() + n(5 * d) + "/9", '/', prefix() + "5/-4" },
        // A real second number with leading zeros comes back without them.
        { prefix() + n(100 * d) + "/93", '/', prefix() + "100/7" },
        // A negative A divides toward zero.
        { prefix() + n(-(d + d / 2)) + "/0", '/', prefix() + "-1/-1" },
        { prefix() + n(12 * d) + "~2", '~', prefix() + "12~10" },
        // The other separator is not a separator.
        { prefix() + n(12 * d) + "/2", '~', std::nullopt },
        { prefix(), '/', std::nullopt },
        { prefix() + "/5", '/', std::nullopt },
        { prefix() + "12/", '/', std::nullopt },
        { prefix() + "12/x5", '/', std::nullopt },
        { prefix() + "1 2/5", '/', std::nullopt },
        { prefix() + "-/5", '/', std::nullopt },
        { prefix() + "99999999999999999999/5", '/', std::nullopt },
        // H - B beyond 64 bits.
        { prefix() + "0/-9223372036854775808", '/', std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_number_id(c.encoded, c.separator), c.decoded) << c.encoded;
}

TEST(NumberIdDecoding, PrefixPassesThroughUnchanged)
{
    const std::string odd_prefix = std::string(kPrefixLength, '7');
    EXPECT_EQ(decode_number_id(odd_prefix + n(3 * kDivisor) + "/1", '/'), odd_prefix + "3/2");
    // The prefix is counted in UTF-16 units: two-byte characters are passed whole, a pair is two units, and a
    // cut between its halves or invalid UTF-8 does not decode.
    const std::string wide = "\u00e7" + std::string(kPrefixLength - 1, 'a');
    EXPECT_EQ(decode_number_id(wide + n(3 * kDivisor) + "/1", '/'), wide + "3/2");
    const std::string pair = "\U0001F600" + std::string(kPrefixLength - 2, 'a');
    EXPECT_EQ(decode_number_id(pair + n(3 * kDivisor) + "/1", '/'), pair + "3/2");
    EXPECT_EQ(decode_number_id(std::string(kPrefixLength - 1, 'a') + "\U0001F600" + n(3 * kDivisor) + "/1", '/'),
        std::nullopt);
    EXPECT_EQ(decode_number_id(std::string(kPrefixLength - 1, 'a') + "\xFF" + n(3 * kDivisor) + "/1", '/'),
        std::nullopt);
}

TEST(DispatcherDecoders, NamedRoutinesUseTheirSeparator)
{
    const std::string unit = prefix() + n(8 * kDivisor) + "/3";
    EXPECT_EQ(AdsCallingManager::DecrytBannerAdIds(unit), prefix() + "8/5");
    EXPECT_EQ(AdsCallingManager::DecrytInterstitialAdIds(unit), prefix() + "8/5");
    EXPECT_EQ(AdsCallingManager::DecrytAppIds(unit), "");
    EXPECT_EQ(AdsCallingManager::DecrytAppIds(prefix() + n(8 * kDivisor) + "~3"), prefix() + "8~5");
    EXPECT_EQ(AdsCallingManager::DecrytUnityAdIds("x"), "");
}

}
}
