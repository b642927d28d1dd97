#include <pitstop/base/StrictNumber.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace pitstop {
namespace {

struct WholeCase {
    const char* word;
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
    ASSERT_EQ(parsed.ok(), c.ok) << c.word;
    if (c.ok)
        EXPECT_EQ(*parsed, c.value);
    else
        EXPECT_EQ(parsed.error(), c.error);
}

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
    WholeCase {"99999999999999999999999", 0, 100, false, 0, "\"99999999999999999999999\" is too large a number"}));

TEST(ParseWholeTypes, UnsignedRefusesANegativeWordAndFitsItsOwnRange)
{
    EXPECT_EQ(parse_whole<std::uint64_t>("-1").error(), "\"-1\" is out of range: the least allowed is 0");
    EXPECT_EQ(*parse_whole<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(*parse_whole<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_whole<std::int8_t>("200").error(), "\"200\" is out of range: allowed are -128 to 127");
    EXPECT_EQ(*parse_whole<unsigned>("-0"), 0u);
}

struct FiniteCase {
    const char* word;
    double low, high;
    bool ok;
    double value;
    const char* error;
};

class ParseFinite : public testing::TestWithParam<FiniteCase> {};

TEST_P(ParseFinite, RefusesWhatIsNotAFiniteNumberInRange)
{
    const auto& c = GetParam();
    auto parsed = parse_finite(c.word, c.low, c.high);
    ASSERT_EQ(parsed.ok(), c.ok) << c.word;
    if (c.ok)
        EXPECT_EQ(*parsed, c.value);
    else
        EXPECT_EQ(parsed.error(), c.error);
}

constexpr double big = 1e300;

INSTANTIATE_TEST_SUITE_P(Words, ParseFinite, testing::Values(
    FiniteCase {"2.5", 0, big, true, 2.5, ""},
    FiniteCase {"+0.25", 0, big, true, 0.25, ""},
    FiniteCase {"-1e2", -big, big, true, -100, ""},
    FiniteCase {"nan", 0, big, false, 0, "\"nan\" is not a number"},
    FiniteCase {"NaN", 0, big, false, 0, "\"NaN\" is not a number"},
    FiniteCase {"inf", 0, big, false, 0, "\"inf\" is not a finite number"},
    FiniteCase {"-infinity", -big, big, false, 0, "\"-infinity\" is not a finite number"},
    FiniteCase {"1e999", 0, big, false, 0, "\"1e999\" is too large a number"},
    FiniteCase {"-1e999", -big, big, false, 0, "\"-1e999\" is too large a number"},
    FiniteCase {"1e-400", 0, big, false, 0, "\"1e-400\" is too small a number"},
    FiniteCase {"++1", 0, big, false, 0, "\"++1\" is not a number"},
    FiniteCase {"+-1", -big, big, false, 0, "\"+-1\" is not a number"},
    FiniteCase {"1,5", 0, big, false, 0, "\"1,5\" is not a number"},
    FiniteCase {"-1", 0, 1e300, false, 0, "\"-1\" is out of range: the least allowed is 0"},
    FiniteCase {"", 0, big, false, 0, "an empty word is not a number"}));

}
}
