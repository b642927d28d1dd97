/*
 * Pins down TypedPrefs, which keeps booleans, longs, vectors, colours and arrays in a store of
 * plain ints and strings. Setters are checked against the exact stored text, getters against text
 * that is sound, damaged or of another kind, and both together by round trips. One rule runs
 * through the array tests: an absent key gives the default, while a present but unusable value
 * gives an empty array and an error line. The last test swaps in a store that refuses writes.
 */
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

using namespace pitstop;

namespace {

// TypedPrefs is built from the store and log beside it, so those two must stay declared above it:
// members are initialised in that order.
struct Prefs {
    MemoryPrefStore store;
    Log log;
    TypedPrefs prefs { store, log };

    std::string stored(const std::string& key) const { return store.get_string(key); }
    // The level is put in front of each line so that one comparison checks both severity and
    // wording. A level other than Error reads as info.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            out.push_back((l.level == LogLevel::Error ? "error: " : "info: ") + l.text);
        return out;
    }
};

// A store whose writes never become durable.
class RefusingStore : public MemoryPrefStore {
public:
    // Overriding this one method is enough to make every setter tried below fail, as they all
    // write through it.
    Result<void> write_batch(std::span<const PrefWrite>, Durability) override { return Error { "disk full" }; }
};

constexpr float inf = std::numeric_limits<float>::infinity();

}

// The stored text is a contract with data already on devices: each setter must produce it byte for byte.
TEST(TypedPrefsStoredForm, EveryKindWritesItsExactText)
{
    struct Case {
        const char* what;
        std::function<Result<void>(TypedPrefs&)> set;
        const char* text;
    };
    // The cases capture these vectors by reference, so they must outlive the loop below.
    const std::vector<int> ints01 { 0, 1 }, int0 { 0 }, noInts {}, negatives { -1, std::numeric_limits<int>::min(), 7 };
    const std::vector<float> floats { 1.5f, -0.0f, 0.1f };
    const std::vector<float> specials { std::bit_cast<float>(0x7fc00000u), inf, -inf };
    const std::vector<Vector2> v2 { { 1, 0.5f }, { -2, 8 } };
    const std::vector<Vector3> v3 { { 1, 2, 3 }, { -1, 0, 0.25f } };
    const std::vector<Quaternion> q { { 0, 0, 0, 1 } };
    const std::vector<Color> c { { 1, 0.5f, 0.25f, 1 } };
    const std::vector<std::string> noStrings {}, abc { "ab", "c" };
    // Array text is the Base64 of one tag byte and the payload. An int array of 0 and 1 gives 1 +
    // 2 * 4 = 9 bytes, so 12 characters without padding; an empty one is the tag alone. A bool
    // array adds a four-byte count before the packed bits: nine bools take 1 + 4 + 2 = 7 bytes. A
    // string array has a header with the tag and one length byte per string, then a bar and the
    // texts run together, so ab and c become abc.
    const std::vector<Case> cases {
        { "int array 0, 1", [&](TypedPrefs& p) { return p.SetIntArray("k", ints01); }, "AQAAAAABAAAA" },
        { "int array 0", [&](TypedPrefs& p) { return p.SetIntArray("k", int0); }, "AQAAAAA=" },
        { "empty int array", [&](TypedPrefs& p) { return p.SetIntArray("k", noInts); }, "AQ==" },
        { "negative ints", [&](TypedPrefs& p) { return p.SetIntArray("k", negatives); }, "Af////8AAACABwAAAA==" },
        { "two-vector", [](TypedPrefs& p) { return p.SetVector2("k", { 1.0f, 0.5f }); }, "AAAAgD8AAAA/" },
        { "colour", [](TypedPrefs& p) { return p.SetColor("k", { 1, 0, 0, 1 }); }, "AAAAgD8AAAAAAAAAAAAAgD8=" },
        { "float array", [&](TypedPrefs& p) { return p.SetFloatArray("k", floats); }, "AAAAwD8AAACAzczMPQ==" },
        { "NaN and infinities", [&](TypedPrefs& p) { return p.SetFloatArray("k", specials); }, "AAAAwH8AAIB/AACA/w==" },
        { "vector2 array", [&](TypedPrefs& p) { return p.SetVector2Array("k", v2); }, "BAAAgD8AAAA/AAAAwAAAAEE=" },
        { "vector3 array", [&](TypedPrefs& p) { return p.SetVector3Array("k", v3); },
            "BQAAgD8AAABAAABAQAAAgL8AAAAAAACAPg==" },
        { "quaternion array", [&](TypedPrefs& p) { return p.SetQuaternionArray("k", q); }, "BgAAAAAAAAAAAAAAAAAAgD8=" },
        { "colour array", [&](TypedPrefs& p) { return p.SetColorArray("k", c); }, "BwAAgD8AAAA/AACAPgAAgD8=" },
        { "bool array of 9",
            [](TypedPrefs& p) { return p.SetBoolArray("k", { true, false, true, true, false, false, false, false, true }); },
            "AgkAAAANAQ==" },
        { "empty bool array", [](TypedPrefs& p) { return p.SetBoolArray("k", {}); }, "AgAAAAA=" },
        { "empty string array", [&](TypedPrefs& p) { return p.SetStringArray("k", noStrings); }, "Aw==|" },
        { "strings ab, c", [&](TypedPrefs& p) { return p.SetStringArray("k", abc); }, "AwIB|abc" },
    };
    for (const auto& tc : cases) {
        Prefs p;
        EXPECT_TRUE(tc.set(p.prefs)) << tc.what;
        EXPECT_EQ(p.stored("k"), tc.text) << tc.what;
        EXPECT_TRUE(p.lines().empty()) << tc.what;
    }
}

// A bool is the int 1 or 0. A long is split over two ints under the key with _lowBits and
// _highBits added, and the bare key is not written. 0x180000000 gives the low half 0x80000000,
// which as a signed int is the smallest one, and the high half 1.
TEST(TypedPrefsStoredForm, SingleValuesUseIntsAndTwoHalves)
{
    Prefs p;
    (void)p.prefs.SetBool("on", true);
    (void)p.prefs.SetBool("off", false);
    (void)p.prefs.SetLong("big", -2); // low half all ones, high half all ones
    (void)p.prefs.SetLong("mixed", 0x1'8000'0000LL);
    EXPECT_EQ(p.store.find_int("on"), 1);
    EXPECT_EQ(p.store.find_int("off"), 0);
    EXPECT_EQ(p.store.find_int("big_lowBits"), -2);
    EXPECT_EQ(p.store.find_int("big_highBits"), -1);
    EXPECT_EQ(p.store.find_int("mixed_lowBits"), std::numeric_limits<int>::min());
    EXPECT_EQ(p.store.find_int("mixed_highBits"), 1);
    EXPECT_FALSE(p.store.has_key("big"));
}

TEST(TypedPrefsRoundTrip, ArraysReadBackExactly)
{
    Prefs p;
    const std::vector<int> ints { 5, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0 };
    const std::vector<Vector3> v3 { { 1, 2, 3 }, { -0.5f, 1e30f, -1e-30f } };
    const std::vector<Quaternion> q { { 0.1f, 0.2f, 0.3f, 0.4f } };
    const std::vector<Color> c { { 1, 1, 1, 0 }, { 0, 0, 0, 1 } };
    const std::vector<Vector2> v2 { { 3, 4 } };
    const std::vector<bool> bools { true, true, false, true, false, false, true, false, false, true, true };
    // Bars inside the strings must not be taken for the separator, which is the first bar in the
    // stored text.
    const std::vector<std::string> strings { "a|b", "", "||", "héllo" };
    ASSERT_TRUE(p.prefs.SetIntArray("i", ints));
    ASSERT_TRUE(p.prefs.SetVector3Array("v3", v3));
    ASSERT_TRUE(p.prefs.SetQuaternionArray("q", q));
    ASSERT_TRUE(p.prefs.SetColorArray("c", c));
    ASSERT_TRUE(p.prefs.SetVector2Array("v2", v2));
    ASSERT_TRUE(p.prefs.SetBoolArray("b", bools));
    ASSERT_TRUE(p.prefs.SetStringArray("s", strings));
    EXPECT_EQ(p.prefs.GetIntArray("i"), ints);
    EXPECT_EQ(p.prefs.GetVector3Array("v3"), v3);
    EXPECT_EQ(p.prefs.GetQuaternionArray("q"), q);
    EXPECT_EQ(p.prefs.GetColorArray("c"), c);
    EXPECT_EQ(p.prefs.GetVector2Array("v2"), v2);
    EXPECT_EQ(p.prefs.GetBoolArray("b"), bools);
    EXPECT_EQ(p.prefs.GetStringArray("s"), strings);
    EXPECT_TRUE(p.prefs.GetIntArray("i-absent").empty());
    EXPECT_TRUE(p.lines().empty());
}

TEST(TypedPrefsRoundTrip, FloatsKeepTheirBitsIncludingNaNAndInfinities)
{
    Prefs p;
    const std::vector<float> floats { std::bit_cast<float>(0x7fc00001u), inf, -inf, -0.0f,
        std::numeric_limits<float>::denorm_min(), 0.1f };
    ASSERT_TRUE(p.prefs.SetFloatArray("f", floats));
    auto back = p.prefs.GetFloatArray("f");
    ASSERT_EQ(back.size(), floats.size());
    // The bits are compared because a NaN differs from itself under == and -0.0f equals 0.0f.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back[i]), std::bit_cast<std::uint32_t>(floats[i])) << i;
}

TEST(TypedPrefsRoundTrip, EmptyArraysReadBackEmptyWithoutALogLine)
{
    Prefs p;
    (void)p.prefs.SetIntArray("i", std::vector<int> {});
    (void)p.prefs.SetBoolArray("b", {});
    (void)p.prefs.SetStringArray("s", std::vector<std::string> {});
    EXPECT_TRUE(p.prefs.GetIntArray("i", 7, 3).empty()); // present, so not the default
    EXPECT_TRUE(p.prefs.GetBoolArray("b").empty());
    EXPECT_TRUE(p.prefs.GetStringArray("s").empty());
    EXPECT_TRUE(p.lines().empty());
}

// Damaged or foreign stored text: one error line, and an empty array.
TEST(TypedPrefsRejected, DamagedOrForeignValuesLogOneLineAndReadEmpty)
{
    struct Case {
        const char* what;
        const char* text;
        std::function<std::size_t(TypedPrefs&)> read; // the size of what the getter returned
        const char* line;
    };
    auto ints = [](TypedPrefs& p) { return p.GetIntArray("k").size(); };
    auto vec3s = [](TypedPrefs& p) { return p.GetVector3Array("k").size(); };
    auto bools = [](TypedPrefs& p) { return p.GetBoolArray("k").size(); };
    auto strings = [](TypedPrefs& p) { return p.GetStringArray("k").size(); };
    // Two errors are told apart. Text that cannot be decoded, or whose length does not fit the
    // element, is corrupt; a sound value with another tag is named as the wrong kind. One
    // two-vector has 8 payload bytes, which 12 does not divide, so it is corrupt; three have 24,
    // which would fit two three-vectors, so the tag decides. For strings, the header's lengths are
    // checked against the text after the bar: 2 and 1 need three units, and ab has two.
    const std::vector<Case> cases {
        { "zero bytes", "", ints, "Corrupt preference file for k" },
        { "length that does not fit", "AQAA", ints, "Corrupt preference file for k" },
        { "not Base64", "AQ=A", ints, "Corrupt preference file for k" },
        { "a string array read as ints", "AwIB|abc", ints, "Corrupt preference file for k" },
        { "float array read as ints", "AAAAgD8AAABA", ints, "k is not a Int32 array" },
        { "tag outside the enumeration", "CQ==", ints, "k is not a Int32 array" },
        // The length test comes before the tag test.
        { "one two-vector read as three-vectors", "BAAAgD8AAABA", vec3s, "Corrupt preference file for k" },
        { "three two-vectors read as three-vectors", "BAAAgD8AAABAAABAQAAAgEAAAKBAAADAQA==", vec3s,
            "k is not a Vector3 array" },
        { "bool array shorter than its count", "AQAA", bools, "Corrupt preference file for k" },
        { "int array read as bools", "AQAAAAA=", bools, "k is not a boolean array" },
        { "negative bool count", "Av////8=", bools, "Corrupt preference file for k" },
        { "bool array not Base64", "Ag**AAA=", bools, "Corrupt preference file for k" },
        { "no separator", "AwIB", strings, "Corrupt preference file for k" },
        { "separator too early", "Aw|abc", strings, "Corrupt preference file for k" },
        { "header not Base64", "A*IB|abc", strings, "Corrupt preference file for k" },
        { "int header", "AQE=|a", strings, "k is not a string array" },
        { "text truncated after the separator", "AwIB|ab", strings, "Corrupt preference file for k" },
        { "length cuts a surrogate pair", "AwE=|\xF0\x9F\x98\x80", strings, "Corrupt preference file for k" },
        { "element not UTF-8", "AwE=|\xFF", strings, "Corrupt preference file for k" },
    };
    for (const auto& tc : cases) {
        Prefs p;
        (void)p.store.set_string("k", tc.text);
        EXPECT_EQ(tc.read(p.prefs), 0u) << tc.what;
        EXPECT_EQ(p.lines(), std::vector<std::string> { std::string("error: ") + tc.line }) << tc.what;
        EXPECT_EQ(p.stored("k"), tc.text) << tc.what; // a read never repairs or drops the value
    }
}

// Large arrays rewritten over and over build their text in the buffer of the one they replace, and a read
// into a vector reuses it: neither may leave bytes of an earlier value behind, whatever the sizes.
TEST(TypedPrefsRoundTrip, LargeArraysRewrittenAndReadIntoAVectorReadBackExactly)
{
    Prefs p;
    std::vector<int> into(5, 7);
    // The sizes shrink, pass the first by one, drop to 1 and repeat, so the text being replaced is
    // at times longer, shorter and as long as the new one.
    for (std::size_t count : { 300'000u, 100'000u, 300'001u, 1u, 400'000u, 400'000u }) {
        std::vector<int> values(count);
        // The product wraps to 32 bits, which spreads the values over all four bytes. Adding count
        // makes the same position differ between sizes, so stale bytes are noticed.
        for (std::size_t i = 0; i < count; ++i)
            values[i] = static_cast<int>(i * 2654435761u + count);
        ASSERT_TRUE(p.prefs.SetIntArray("big", values));
        EXPECT_EQ(p.prefs.GetIntArray("big"), values) << count;
        p.prefs.GetIntArray("big", into);
        EXPECT_EQ(into, values) << count;
    }
    (void)p.store.set_string("big", "AQ=A");
    // A failed read and an absent key must both clear the vector. Only the first is an error,
    // hence the single log line at the end.
    p.prefs.GetIntArray("big", into);
    EXPECT_TRUE(into.empty());
    into.assign(3, 1);
    p.prefs.GetIntArray("absent", into);
    EXPECT_TRUE(into.empty());
    EXPECT_EQ(p.lines(), std::vector<std::string> { "error: Corrupt preference file for big" });
}

// The key exists as an int, so it is neither absent nor readable as text. Each of the two getters
// reports it, so the log has the line twice.
TEST(TypedPrefsRejected, KeyOfAnotherStoreKindReadsAsCorrupt)
{
    Prefs p;
    (void)p.store.set_int("k", 5);
    EXPECT_TRUE(p.prefs.GetIntArray("k").empty());
    EXPECT_TRUE(p.prefs.GetStringArray("k").empty());
    EXPECT_EQ(p.lines(), (std::vector<std::string> { "error: Corrupt preference file for k", "error: Corrupt preference file for k" }));
}

TEST(TypedPrefsBoolArray, CountBeyondTheStoredBitsReadsFalse)
{
    Prefs p;
    (void)p.store.set_string("k", "AhAAAAAN"); // count 16 over one byte of bits 0x0D
    // 0x0D is 1101 in binary and the lowest bit is the first element: true, false, true, true,
    // then four false. A count of 16 would need a second byte; the eight bools without one read as
    // false.
    std::vector<bool> expected { true, false, true, true, false, false, false, false };
    expected.resize(16, false);
    EXPECT_EQ(p.prefs.GetBoolArray("k"), expected);

    (void)p.store.set_string("k", "AgIAAAD/"); // count 2 over a full byte: the extra bits are dropped
    EXPECT_EQ(p.prefs.GetBoolArray("k"), (std::vector<bool> { true, true }));
    EXPECT_TRUE(p.lines().empty());
}

// The limit is 255 UTF-16 units, neither bytes nor characters. 127 emoji are 254 units, so one x
// more is accepted at 255 although the text takes 509 bytes, and two more are refused at 256. 128
// emoji are also 256 units.
TEST(TypedPrefsStringArray, LengthsCountUtf16Units)
{
    Prefs p;
    const std::string emoji = "\xF0\x9F\x98\x80"; // outside the BMP: two units
    std::string units255(255, 'x'), units256(256, 'x');
    std::string emoji254, emoji256;
    for (int i = 0; i < 127; ++i)
        emoji254 += emoji;
    emoji256 = emoji254 + emoji;

    for (const auto& accepted : { units255, emoji254 + "x", std::string("é") }) {
        std::vector<std::string> one { accepted };
        ASSERT_TRUE(p.prefs.SetStringArray("k", one));
        EXPECT_EQ(p.prefs.GetStringArray("k"), one);
    }
    EXPECT_EQ(p.stored("k"), "AwE=|é"); // é is one unit, two bytes

    for (const auto& refused : { units256, emoji256, emoji254 + "xy" }) {
        // The short first entry shows that one bad element refuses the whole array, with nothing
        // stored in part.
        std::vector<std::string> two { "a", refused };
        EXPECT_FALSE(p.prefs.SetStringArray("k", two));
        EXPECT_EQ(p.lines().back(), "error: Strings cannot be longer than 255 characters when setting k");
        EXPECT_EQ(p.stored("k"), "AwE=|é"); // the earlier value stays
    }
}

TEST(TypedPrefsStringArray, NullAndNonUtf8EntriesAreRefusedAndNothingIsStored)
{
    Prefs p;
    (void)p.prefs.SetStringArray("k", std::vector<std::string> { "keep" });
    const std::string before = p.stored("k");

    std::vector<std::optional<std::string>> withNull { "a", std::nullopt };
    EXPECT_FALSE(p.prefs.SetStringArray("k", withNull));
    EXPECT_EQ(p.lines().back(), "error: Can't save null entries in the string array when setting k");

    // A lone byte could join its neighbour into another character when read back, so it is refused.
    std::vector<std::string> notUtf8 { "\xE2", "\x82\xAC" };
    // Stored text has no marks between strings, so these two would run together as the three bytes
    // of one valid character.
    EXPECT_FALSE(p.prefs.SetStringArray("k", notUtf8));
    EXPECT_EQ(p.lines().back(), "error: Strings must be valid UTF-8 when setting k");
    EXPECT_EQ(p.stored("k"), before);

    std::vector<std::optional<std::string>> fine { "x", "" };
    EXPECT_TRUE(p.prefs.SetStringArray("k", fine));
    EXPECT_EQ(p.prefs.GetStringArray("k"), (std::vector<std::string> { "x", "" }));
}

// The header asks for 2 + 1 units, so ab and c are read and def is left over. Text that is too
// short is corrupt, but surplus text is not.
TEST(TypedPrefsStringArray, TextAfterTheLastElementIsIgnored)
{
    Prefs p;
    (void)p.store.set_string("k", "AwIB|abcdef");
    EXPECT_EQ(p.prefs.GetStringArray("k"), (std::vector<std::string> { "ab", "c" }));
    EXPECT_TRUE(p.lines().empty());
}

TEST(TypedPrefsLong, HalvesCombineAndDefaultIndependently)
{
    Prefs p;
    // 0xFFFFFFFF is the telling value: its low half is stored as the int -1, and widening that
    // with its sign would turn the result into -1. The low half must be joined as unsigned bits.
    for (std::int64_t v : { std::int64_t(0), std::int64_t(-1), std::int64_t(0xFFFF'FFFF),
             std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), std::int64_t(-0x1'0000'0001) }) {
        ASSERT_TRUE(p.prefs.SetLong("v", v));
        EXPECT_EQ(p.prefs.GetLong("v"), v);
        EXPECT_EQ(p.prefs.GetLong("v", 12345), v);
    }
    EXPECT_EQ(p.prefs.GetLong("absent"), 0);
    EXPECT_EQ(p.prefs.GetLong("absent", -7), -7);

    (void)p.store.set_int("half_lowBits", -1); // only the low half: the high half comes from the default
    // The high half 5 comes from the default and the low half from the stored -1. With the default
    // of 0, the next check has only the low 32 bits set.
    EXPECT_EQ(p.prefs.GetLong("half", 0x0000'0005'0000'0000LL), 0x0000'0005'FFFF'FFFFLL);
    EXPECT_EQ(p.prefs.GetLong("half"), 0xFFFF'FFFFLL);

    std::int32_t low = 0, high = 0;
    TypedPrefs::SplitLong(0x7FFF'FFFF'8000'0000LL, low, high);
    EXPECT_EQ(low, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(high, std::numeric_limits<std::int32_t>::max());
}

// Single values fall back in two ways. An absent key gives the caller's default, or else the
// built-in one, which for a quaternion is 0, 0, 0, 1. A stored value with too few floats gives the
// built-in one even when the caller passed another, and logs nothing.
TEST(TypedPrefsSingle, FallbacksWhenAbsentOrShort)
{
    Prefs p;
    EXPECT_EQ(p.prefs.GetVector2("none"), (Vector2 { 0, 0 }));
    EXPECT_EQ(p.prefs.GetVector3("none"), (Vector3 { 0, 0, 0 }));
    EXPECT_EQ(p.prefs.GetQuaternion("none"), (Quaternion { 0, 0, 0, 1 }));
    EXPECT_EQ(p.prefs.GetColor("none"), (Color { 0, 0, 0, 0 }));
    EXPECT_EQ(p.prefs.GetColor("none", { 1, 0, 0, 1 }), (Color { 1, 0, 0, 1 }));
    EXPECT_FALSE(p.prefs.GetBool("none"));
    EXPECT_TRUE(p.prefs.GetBool("none", true));

    (void)p.store.set_string("one", "AAAAgD8=");         // a single float
    (void)p.store.set_string("three", "AAAAgD8AAABAAABAQA=="); // 1, 2, 3
    EXPECT_EQ(p.prefs.GetVector2("one"), (Vector2 { 0, 0 }));
    EXPECT_EQ(p.prefs.GetVector2("three"), (Vector2 { 1, 2 }));
    EXPECT_EQ(p.prefs.GetVector3("three"), (Vector3 { 1, 2, 3 }));
    EXPECT_EQ(p.prefs.GetQuaternion("three", { 9, 9, 9, 9 }), (Quaternion { 0, 0, 0, 1 })); // present: no default
    EXPECT_TRUE(p.lines().empty());

    (void)p.store.set_int("flag", 2); // only 1 reads as true
    EXPECT_FALSE(p.prefs.GetBool("flag", true));
    ASSERT_TRUE(p.prefs.SetQuaternion("q", { 0.5f, -0.5f, 0.25f, 1 }));
    EXPECT_EQ(p.prefs.GetQuaternion("q"), (Quaternion { 0.5f, -0.5f, 0.25f, 1 }));
    ASSERT_TRUE(p.prefs.SetVector3("v", { 1, -2, 3 }));
    // A single vector is stored as a plain float array, so the float array getter can read it.
    EXPECT_EQ(p.prefs.GetFloatArray("v"), (std::vector<float> { 1, -2, 3 }));
}

TEST(TypedPrefsDefaulted, DefaultOnlyWhileAbsent)
{
    Prefs p;
    EXPECT_EQ(p.prefs.GetIntArray("k", 4, 3), (std::vector<int> { 4, 4, 4 }));
    EXPECT_EQ(p.prefs.GetBoolArray("k", true, 2), (std::vector<bool> { true, true }));
    EXPECT_EQ(p.prefs.GetStringArray("k", "s", 2), (std::vector<std::string> { "s", "s" }));
    EXPECT_EQ(p.prefs.GetColorArray("k", { 1, 2, 3, 4 }, 1), (std::vector<Color> { { 1, 2, 3, 4 } }));
    EXPECT_TRUE(p.prefs.GetVector2Array("k", { 1, 1 }, 0).empty());
    EXPECT_TRUE(p.lines().empty());

    (void)p.store.set_string("k", "AQAA"); // present but corrupt: empty, not the default
    EXPECT_TRUE(p.prefs.GetIntArray("k", 4, 3).empty());
    EXPECT_EQ(p.lines(), std::vector<std::string> { "error: Corrupt preference file for k" });
}

// A negative size must be caught before it is used as a length. The result is empty, as with a
// size of 0, but here a line is logged.
TEST(TypedPrefsDefaulted, NegativeSizeGivesEmptyAndLogs)
{
    Prefs p;
    EXPECT_TRUE(p.prefs.GetFloatArray("k", 1.0f, -1).empty());
    EXPECT_TRUE(p.prefs.GetBoolArray("k", true, -5).empty());
    EXPECT_EQ(p.lines(), (std::vector<std::string> { "error: Default size cannot be negative when getting k",
                             "error: Default size cannot be negative when getting k" }));
}

// The kind comes from the tag byte. A single colour shows as Float because it is stored as floats,
// and an unknown tag prints as its number. A string array holds a bar, so it is not Base64 as a
// whole and counts as corrupt. Six keys give five lines, as the absent one logs nothing.
TEST(TypedPrefsShowArrayType, NamesTheKindOfTheFirstByte)
{
    Prefs p;
    (void)p.prefs.SetIntArray("ints", std::vector<int> { 1 });
    (void)p.prefs.SetBoolArray("bools", { true });
    (void)p.prefs.SetColor("colour", { 1, 1, 1, 1 });
    (void)p.store.set_string("odd", "CQ==");
    (void)p.prefs.SetStringArray("strings", std::vector<std::string> { "a" });
    for (const char* key : { "ints", "bools", "colour", "odd", "strings", "absent" })
        p.prefs.ShowArrayType(key);
    EXPECT_EQ(p.lines(), (std::vector<std::string> { "info: ints is a Int32 array", "info: bools is a Bool array",
                             "info: colour is a Float array", "info: odd is a 9 array",
                             "error: Corrupt preference file for strings" }));
}

TEST(TypedPrefsStoreFailure, SettersReportARefusedWrite)
{
    RefusingStore store;
    Log log;
    TypedPrefs prefs(store, log);
    EXPECT_FALSE(prefs.SetBool("k", true));
    EXPECT_FALSE(prefs.SetLong("k", 5));
    EXPECT_FALSE(prefs.SetIntArray("k", std::vector<int> { 1 }));
    EXPECT_FALSE(prefs.SetBoolArray("k", { true }));
    EXPECT_FALSE(prefs.SetStringArray("k", std::vector<std::string> { "a" }));
    EXPECT_FALSE(prefs.SetColor("k", {}));
    EXPECT_TRUE(store.entries().empty());
    // The failure reaches the caller through the return value alone; a write refused by the store
    // adds no line to the log.
    EXPECT_TRUE(log.lines().empty());
}
