// Fixed-width arrays are encoded into and decoded out of the stored text in place; these check that the
// text is the same one the packed bytes give, at lengths where the in-place split and the bulk Base64
// blocks meet, whether or not the store can lend its text.

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/base/Base64.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <gtest/gtest.h>

#include <bit>
#include <memory>

using namespace pitstop;

namespace {

// Derived, so it serves reads by copy only: TypedPrefs takes its other path.
struct NonLendingStore : MemoryPrefStore {};

std::unique_ptr<MemoryPrefStore> make_store(bool lends)
{
    if (lends)
        return std::make_unique<MemoryPrefStore>();
    return std::make_unique<NonLendingStore>();
}

// The stored bytes written out by hand: the tag, then each 32-bit word least significant byte first.
std::string packed_text(std::uint8_t tag, const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> bytes { tag };
    for (auto w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(w >> (8 * i)));
    return base64_encode(bytes);
}

std::vector<std::string> lines(const Log& log)
{
    std::vector<std::string> out;
    for (auto& l : log.lines())
        out.push_back(l.text);
    return out;
}

class TypedPrefsInPlace : public testing::TestWithParam<bool> {};

TEST_P(TypedPrefsInPlace, IntAndFloatArraysOfEveryShortLengthWriteThePackedText)
{
    auto store = make_store(GetParam());
    Log log;
    TypedPrefs prefs(*store, log);
    for (int n = 0; n <= 40; ++n) {
        std::vector<int> ints;
        std::vector<float> floats;
        std::vector<std::uint32_t> int_words, float_words;
        for (int i = 0; i < n; ++i) {
            ints.push_back(i * 0x01030507 - 0x7000'0000);
            floats.push_back(float(i) * -1.25f + 0.1f);
            int_words.push_back(std::uint32_t(ints.back()));
            float_words.push_back(std::bit_cast<std::uint32_t>(floats.back()));
        }
        ASSERT_TRUE(prefs.SetIntArray("i", ints));
        ASSERT_TRUE(prefs.SetFloatArray("f", floats));
        EXPECT_EQ(store->get_string("i"), packed_text(1, int_words)) << n;
        EXPECT_EQ(store->get_string("f"), packed_text(0, float_words)) << n;
        EXPECT_EQ(prefs.GetIntArray("i"), ints) << n;
        EXPECT_EQ(prefs.GetFloatArray("f"), floats) << n;
    }
    const std::vector<Vector3> v3 { { 1, 2, 3 }, { -4, 5.5f, 6 }, { 7, 8, 9 } };
    ASSERT_TRUE(prefs.SetVector3Array("v", v3));
    EXPECT_EQ(prefs.GetVector3Array("v"), v3);
    EXPECT_TRUE(log.lines().empty());
}

TEST_P(TypedPrefsInPlace, DamageAnywhereInALongArrayLogsOneLineAndReadsEmpty)
{
    std::vector<std::uint32_t> words(300, 0x41424344u);
    const std::string good = packed_text(1, words);
    std::string late_bad = good;
    late_bad[good.size() - 10] = '*'; // deep in the bulk of the text
    std::string first_bad = good;
    first_bad[1] = '.';
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    } cases[] = {
        { "foreign character late in the text", late_bad, "Corrupt preference file for k" },
        { "foreign character in the first group", first_bad, "Corrupt preference file for k" },
        // Nine bytes, the length of two ints, but padded in the middle.
        { "padding in the first group", "AQ==AAAAAAAA", "Corrupt preference file for k" },
        { "a long float array read as ints", packed_text(0, words), "k is not a Int32 array" },
    };
    for (const auto& c : cases) {
        auto store = make_store(GetParam());
        Log log;
        TypedPrefs prefs(*store, log);
        (void)store->set_string("k", c.text);
        EXPECT_TRUE(prefs.GetIntArray("k").empty()) << c.what;
        EXPECT_EQ(lines(log), std::vector<std::string> { c.line }) << c.what;
        EXPECT_EQ(store->get_string("k"), c.text) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, TypedPrefsInPlace, testing::Values(true, false),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Lending" : "Copying"; });

}
