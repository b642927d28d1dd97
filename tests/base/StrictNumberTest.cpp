/*
 * Checks the strict reading of numbers from words, where the whole word must be a number within
 * given bounds. Two tables drive it, one for whole numbers and one for finite doubles; each row
 * holds a word, its bounds and either the value or the exact message. A separate test covers
 * integer types whose range differs from long long. The messages are compared in full, so
 * rewording one in the parser means changing the rows here.
 */
#include <pitstop/base/StrictNumber.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>

namespace pitstop {
namespace {

struct WholeCase {
    const char* word;
    // Both bounds are themselves allowed values.
    long long low, high;
    bool ok;
    long long value;
    const char* error;
};

class ParseWhole : public testing::TestWithParam<WholeCase> {};

TEST_P(ParseWhole, ReadsTheWholeWordOrSaysWhyNot)
{
    const auto& c = GetParam();
    auto parsed = parse_whole<long long>(c.word, c.low, c.high);
    // Asserted, not expected: the next lines read the value or the error, and each exists only on
    // its own side.
    ASSERT_EQ(parsed.ok(), c.ok) << c.word;
    if (c.ok)
        EXPECT_EQ(*parsed, c.value);
    else
        EXPECT_EQ(parsed.error(), c.error);
}

// A word too long for long long is still a number, so it is reported as out of range and not as
// malformed. With narrow bounds the message names both, as in "0 to 100"; when a bound is as large
// as LLONG_MAX it names only the one that was crossed.
INSTANTIATE_TEST_SUITE_P(Words, ParseWhole, testing::Values(
    WholeCase {"42", 0, 100, true, 42, ""},
    WholeCase {"+7", 0, 100, true, 7, ""},
    WholeCase {"-3", -10, 10, true, -3, ""},
    WholeCase {"", 0, 100, false, 0, "an empty word is not a number"},
    WholeCase {"1.5", 1, 1024, false, 0, "\"1.5\" is not a whole number"},
    WholeCase {"1e3", 0, 1000000, false, 0, "\"1e3\" is not a whole number"},
    WholeCase {" 4", 0, 100, false, 0, "\" 4\" is not a number"},
    WholeCase {"4 ", 0, 100, false, 0, "\"4 \" is not a number"},
    WholeCase {"+-4", -10, 100, false, 0, "\"+-4\" is not a number"},
    WholeCase {"0x10", 0, 100, false, 0, "\"0x10\" is not a number"},
    WholeCase {"nan", 0, 100, false, 0, "\"nan\" is not a number"},
    WholeCase {"-1", 0, 100, false, 0, "\"-1\" is out of range: allowed are 0 to 100"},
    WholeCase {"2000", 1, 1024, false, 0, "\"2000\" is out of range: allowed are 1 to 1024"},
    WholeCase {"99999999999999999999999", 0, 100, false, 0, "\"99999999999999999999999\" is out of range: allowed are 0 to 100"},
    WholeCase {"-99999999999999999999999", -10, 10, false, 0, "\"-99999999999999999999999\" is out of range: allowed are -10 to 10"},
    WholeCase {"99999999999999999999999", LLONG_MIN, LLONG_MAX, false, 0,
               "\"99999999999999999999999\" is out of range: the most allowed is 9223372036854775807"},
    WholeCase {"-99999999999999999999999", LLONG_MIN, LLONG_MAX, false, 0,
               "\"-99999999999999999999999\" is out of range: the least allowed is -9223372036854775808"},
    WholeCase {"9223372036854775808", 0, LLONG_MAX, false, 0,
               "\"9223372036854775808\" is out of range: the most allowed is 9223372036854775807"}));

TEST(ParseWholeTypes, UnsignedRefusesANegativeWordAndFitsItsOwnRange)
{
    EXPECT_EQ(parse_whole<std::uint64_t>("-1").error(), "\"-1\" is out of range: the least allowed is 0");
    // This is above LLONG_MAX, so unsigned words cannot be read by way of a signed 64-bit integer.
    EXPECT_EQ(*parse_whole<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(*parse_whole<std::int64_t>("-9223372036854775808"), INT64_MIN);
    // 200 must be checked against the narrow type's range before it is stored; wrapped into 8 bits
    // it would be -56.
    EXPECT_EQ(parse_whole<std::int8_t>("200").error(), "\"200\" is out of range: allowed are -128 to 127");
    // A minus sign alone is no reason to refuse an unsigned word: the value counts, and -0 is 0.
    EXPECT_EQ(*parse_whole<unsigned>("-0"), 0u);
    // One more than the largest 64-bit value, so a wrapping read would give 0 and blame the lower
    // bound. Only the lower bound is passed here; the upper one defaults to the type's maximum.
    EXPECT_EQ(parse_whole<std::uint64_t>("18446744073709551616", 1).error(),
              "\"18446744073709551616\" is out of range: the most allowed is 18446744073709551615");
}

struct FiniteCase {
    const char* word;
    double low, high;
    bool ok;
    double value;
    const char* error;
};

class ParseFinite : public testing::TestWithParam<FiniteCase> {};

// The final check ties written_as_number to the message. For "inf" the message ends in "is not a
// finite number", so it counts as written as a number, while "nan" and the empty word do not.
TEST_P(ParseFinite, RefusesWhatIsNotAFiniteNumberInRange)
{
    const auto& c = GetParam();
    auto parsed = parse_finite(c.word, c.low, c.high);
    ASSERT_EQ(parsed.ok(), c.ok) << c.word;
    // Exact comparison works because 2.5, 0.25 and -100 have exact binary forms.
    if (c.ok)
        EXPECT_EQ(*parsed, c.value);
    else
        EXPECT_EQ(parsed.error(), c.error);
    // What is refused other than as "not a number" is a number, only not one that fits.
    EXPECT_EQ(written_as_number(c.word), c.ok || !std::string_view(c.error).ends_with("is not a number"))
        << c.word;
}

// A bound far out but still finite, so that 1e999 lies past it and past the range of a double as
// well.
constexpr double big = 1e300;

// 1e-400 is nearer to zero than the smallest double. It lies within its bounds, yet it is refused
// rather than silently read as 0. "1,5" must fail whatever decimal sign the locale uses.
INSTANTIATE_TEST_SUITE_P(Words, ParseFinite, testing::Values(
    FiniteCase {"2.5", 0, big, true, 2.5, ""},
    FiniteCase {"+0.25", 0, big, true, 0.25, ""},
    FiniteCase {"-1e2", -big, big, true, -100, ""},
    FiniteCase {"nan", 0, big, false, 0, "\"nan\" is not a number"},
    FiniteCase {"NaN", 0, big, false, 0, "\"NaN\" is not a number"},
    FiniteCase {"inf", 0, big, false, 0, "\"inf\" is not a finite number"},
    FiniteCase {"-infinity", -big, big, false, 0, "\"-infinity\" is not a finite number"},
    // Past what a double holds is out of range like any other number past the bounds.
    FiniteCase {"1e999", 0, big, false, 0, "\"1e999\" is out of range: the most allowed is 1e+300"},
    FiniteCase {"-1e999", -big, big, false, 0, "\"-1e999\" is out of range: the least allowed is -1e+300"},
    FiniteCase {"1e999", 0, 10, false, 0, "\"1e999\" is out of range: allowed are 0 to 10"},
    FiniteCase {"1e999", -DBL_MAX, DBL_MAX, false, 0, "\"1e999\" is out of range: the most allowed is 1.7976931348623157e+308"},
    FiniteCase {"20", 0.001, 12.5, false, 0, "\"20\" is out of range: allowed are 0.001 to 12.5"},
    FiniteCase {"1e-400", 0, big, false, 0, "\"1e-400\" is too small a number"},
    FiniteCase {"++1", 0, big, false, 0, "\"++1\" is not a number"},
    FiniteCase {"+-1", -big, big, false, 0, "\"+-1\" is not a number"},
    FiniteCase {"1,5", 0, big, false, 0, "\"1,5\" is not a number"},
    FiniteCase {"-1", 0, 1e300, false, 0, "\"-1\" is out of range: the least allowed is 0"},
    FiniteCase {"", 0, big, false, 0, "an empty word is not a number"}));

}
}
