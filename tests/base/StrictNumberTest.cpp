// Whole numbers from outside words: the whole word, digits only, in range.

#include <pitstop/base/StrictNumber.h>

#include <gtest/gtest.h>

#include <optional>

namespace pitstop {
namespace {

TEST(StrictNumberTest, OnlyTheWholeWordInRangeIsANumber)
{
    struct Case {
        const char* word;
        std::optional<std::uint64_t> value;
    };
    for (const auto& c : std::initializer_list<Case> {
             { "0", 0 },
             { "7", 7 },
             { "007", 7 },
             { "1000", 1000 },
             { "1e3", std::nullopt },
             { "-1", std::nullopt },
             { "+1", std::nullopt },
             { " 1", std::nullopt },
             { "1 ", std::nullopt },
             { "1.0", std::nullopt },
             { "0x10", std::nullopt },
             { "", std::nullopt },
             { "1001", std::nullopt }, // above the range
             { "18446744073709551616", std::nullopt }, // beyond 64 bits
         }) {
        auto parsed = parse_whole_number("n", c.word, 0, 1000);
        ASSERT_EQ(parsed.ok(), c.value.has_value()) << '"' << c.word << '"';
        if (c.value)
            EXPECT_EQ(*parsed, *c.value) << c.word;
        else
            EXPECT_NE(parsed.error().find("n must be a whole number from 0 to 1000"), std::string::npos)
                << parsed.error();
    }
    EXPECT_FALSE(parse_whole_number("from", "0", 1, 10));
    EXPECT_EQ(parse_whole_number("n", "a\nb", 0, 1).error(), "n must be a whole number from 0 to 1, got \"a\\nb\"");
}

}
}
