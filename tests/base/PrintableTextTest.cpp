/*
 * Checks that text from elsewhere can be printed on a terminal or in a log without being obeyed or
 * forging a line. Control characters and bytes that are not valid UTF-8 come out as visible
 * escapes, and the rest stays as it is. The log stores the raw text; escaping happens when a line
 * is formatted.
 */
#include <pitstop/base/Log.h>
#include <pitstop/base/PrintableText.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string text;
    std::string printed;
};

class Printable : public testing::TestWithParam<Case> {};

TEST_P(Printable, EscapesWhatATerminalWouldObey)
{
    EXPECT_EQ(printable_text(GetParam().text), GetParam().printed);
}

// In c1_controls the literal is split after \x9b because the 2 would otherwise be read as another
// hex digit. The two bytes C2 9B are one character, U+009B, and print as the single escape \x9b.
INSTANTIATE_TEST_SUITE_P(Texts, Printable,
    testing::Values(Case { "plain", "Coins 10 \\ \"ok\"", "Coins 10 \\ \"ok\"" },
        Case { "forged_line", "House\n0 0.000 info Reward granted", "House\\n0 0.000 info Reward granted" },
        Case { "tab_and_return", "a\tb\rc", "a\\tb\\rc" },
        Case { "escape_sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m" },
        Case { "other_c0_and_del", std::string("\x00\x07\x7f", 3), "\\x00\\x07\\x7f" },
        Case { "c1_controls", "\xc2\x9b" "2J \xc2\x85", "\\x9b2J \\x85" },
        Case { "valid_utf8_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81" },
        Case { "lone_continuation", "a\x80z", "a\\x80z" },
        Case { "truncated_sequence", "\xe2\x82", "\\xe2\\x82" },
        Case { "overlong_slash", "\xc0\xaf", "\\xc0\\xaf" },
        Case { "surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80" },
        Case { "past_unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80" }),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PrintedLogLine, IsOneLineWhileTheLogKeepsTheTextExactly)
{
    Log log;
    log.error("Json parse error\n\x1b[2J");
    EXPECT_EQ(log.lines().back().text, "Json parse error\n\x1b[2J");
    EXPECT_EQ(format_log_line(log.lines().back()), "0 0.000 error Json parse error\\n\\x1b[2J");
}

TEST(Utf8, ValidityMatchesTheEscaping)
{
    // A newline is valid UTF-8 even though printable_text escapes it.
    EXPECT_TRUE(is_valid_utf8("caf\xc3\xa9\n"));
    EXPECT_FALSE(is_valid_utf8("\x89PNG"));
    EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));
}

}
}
