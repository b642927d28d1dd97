/*
 * Checks how JSON text is read and how a parsed number becomes a 32-bit integer. Fixtures go
 * through both the plain and the ordered reader, which must agree on what is valid; further tests
 * pin the plain reader's messages, its nesting limit and its refusal of numbers too large for a
 * double. The last test parses with nlohmann directly, because json_whole works on a value that is
 * already parsed.
 */
#include <pitstop/base/JsonRecord.h>
#include <pitstop/base/JsonText.h>

#include "tests/base/JsonFixtures.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

TEST(JsonText, FixturesHaveTheVerdictsOfAStandardReader)
{
    for (const auto& f : test::json_fixtures()) {
        const auto text = test::json_fixture_text(f);
        // An empty text would be refused too, so a fixture that failed to load could pass for an
        // invalid one.
        ASSERT_FALSE(text.empty()) << f.file;
        auto parsed = parse_json_text(text);
        EXPECT_EQ(parsed.ok(), f.valid) << f.file;
        if (!parsed.ok())
            EXPECT_FALSE(parsed.error().empty()) << f.file;
        EXPECT_EQ(parse_ordered_json_text(text).ok(), f.valid) << f.file;
    }
}

TEST(JsonText, ErrorsSayWhere)
{
    auto nul = parse_json_text(std::string("{\n  \"a\": 1}\0junk", 16));
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error(), "line 2, column 10: a NUL byte, which no JSON text holds");
    auto overflow = parse_json_text(R"({"a":1e999})");
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error(), "number overflow parsing '1e999'");
    auto junk = parse_json_text("{} x");
    ASSERT_FALSE(junk);
    EXPECT_NE(junk.error().find("line 1, column 4"), std::string::npos) << junk.error();
}

TEST(JsonText, DepthLimit)
{
    struct Case {
        std::string text;
        int max_depth;
        bool valid;
    };
    // nested(3) is "[[[]]]", three levels with nothing inside.
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::vector<Case> cases = {
        { nested(3), 3, true },
        { nested(4), 3, false },
        { R"({"a":{"b":[1]}})", 3, true },
        { R"({"a":{"b":[[1]]}})", 3, false },
        { "7", 1, true },
        { nested(100000), 200, false },
        { nested(1000), 0, true }, // no limit asked
    };
    for (const auto& c : cases) {
        auto parsed = parse_json_text(c.text, c.max_depth);
        EXPECT_EQ(parsed.ok(), c.valid) << c.text.substr(0, 40) << " limit " << c.max_depth;
        // Of the refused cases only nested(100000) is longer than 100 characters, and its limit is
        // 200, the number in the message.
        if (!c.valid && c.text.size() > 100)
            EXPECT_EQ(parsed.error(), "arrays and objects nested deeper than 200");
    }
}

}
}

namespace pitstop {
namespace {

// A number past the range of a double is refused like any other bad text, never thrown at the reader.
TEST(JsonText, NumberOutOfRangeIsAnError)
{
    for (const char* text : { "1e999", R"({"BundleId":-1e999})", "[1e400]" }) {
        auto parsed = parse_json_text(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_NE(parsed.error().find("number overflow"), std::string::npos) << parsed.error();
    }
}


// The one reading of integers: a server's document takes 7 but not 7.0; a scene file takes both.
TEST(JsonWhole, ServerDocumentsTakeWrittenIntegersSceneFilesWholeValues)
{
    struct Case {
        const char* json;
        JsonWhole as_written, as_value;
        std::int32_t value;
    };
    // 18446744073709551615 fits an unsigned 64-bit integer but would turn into -1 if cast to a
    // signed one, so the range check has to come before any narrowing. 1e40 is a fraction as
    // written, yet whole and out of range by value.
    const Case cases[] = {
        { "7", JsonWhole::Whole, JsonWhole::Whole, 7 },
        { "-2147483648", JsonWhole::Whole, JsonWhole::Whole, -2147483648 },
        { "7.0", JsonWhole::Fraction, JsonWhole::Whole, 7 },
        { "1e2", JsonWhole::Fraction, JsonWhole::Whole, 100 },
        { "3.5", JsonWhole::Fraction, JsonWhole::Fraction, 0 },
        { "2147483648", JsonWhole::OutOfRange, JsonWhole::OutOfRange, 0 },
        { "18446744073709551615", JsonWhole::OutOfRange, JsonWhole::OutOfRange, 0 },
        { "1e40", JsonWhole::Fraction, JsonWhole::OutOfRange, 0 },
        { "\"7\"", JsonWhole::NotANumber, JsonWhole::NotANumber, 0 },
        { "true", JsonWhole::NotANumber, JsonWhole::NotANumber, 0 },
    };
    for (const auto& c : cases) {
        auto j = nlohmann::json::parse(c.json);
        std::int32_t written = 0, valued = 0;
        EXPECT_EQ(json_whole(j, written), c.as_written) << c.json;
        EXPECT_EQ(json_whole(j, valued, true), c.as_value) << c.json;
        // Refused rows expect 0, the value the variable started with.
        EXPECT_EQ(valued, c.value) << c.json;
    }
}

}
}
