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
