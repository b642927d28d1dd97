/*
 * Checks who may use the inspector: how tokens are compared, accepted, made and escaped for a URL,
 * and how the page's cookie stands in for a token. AccessRules::check returns a refusal when there
 * is one, so a true result means the request was turned away.
 */
#include <pitstop/inspector/AccessRules.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pitstop {
namespace {

TEST(AccessRulesTest, ConstantTimeEqualComparesWholeTexts)
{
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    // Texts of unequal length appear in both orders, so a comparison stopping at the shorter one
    // would fail. The last case needs its explicit length of 3: read as a C string, it would end
    // at the zero byte and equal "a".
    for (auto c : std::initializer_list<Case> { { "abc", "abc", true }, { "abc", "abd", false }, { "abc", "ab", false },
             { "ab", "abc", false }, { "", "", true }, { "", "a", false }, { std::string_view("a\0b", 3), "a", false } })
        EXPECT_EQ(constant_time_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(AccessRulesTest, AnEmptyTokenLetsNobodyIn)
{
    AccessRules rules { 80, "" };
    // The request offers an empty token, which constant_time_equal would call equal to the
    // configured one. The refusal therefore has to come from a separate rule.
    AccessRequest r { "GET", "127.0.0.1:80", std::nullopt, std::nullopt, std::string_view("") };
    EXPECT_TRUE(rules.check(r));
}

TEST(AccessRulesTest, AGivenTokenMustBeLongAndPlain)
{
    struct Case {
        std::string token;
        bool ok;
    };
    // The first token has exactly 16 characters, the shortest allowed. Those with a space, line
    // break, delete character or non-ASCII bytes are all longer than that, so only their content
    // can refuse them.
    for (const auto& c : std::vector<Case> {
             { "0123456789abcdef", true },
             { "a&b+c%d#e/f?g=h;\"'<>", true },
             { "0123456789abcde", false }, // 15
             { "t", false },
             { "", false },
             { "0123456789abcdef ghij", false },
             { "0123456789abcdef\n", false },
             { "0123456789abcdef\x7f", false },
             { "0123456789abcdef\xc3\xa9", false },
         }) {
        auto checked = check_inspector_token(c.token);
        EXPECT_EQ(checked.ok(), c.ok) << c.token;
        if (!c.ok)
            EXPECT_NE(checked.error().find("at least 16 characters"), std::string::npos) << checked.error();
    }
    EXPECT_TRUE(check_inspector_token(make_inspector_token()));
}

TEST(AccessRulesTest, TheTokenInAUrlIsPercentEscaped)
{
    EXPECT_EQ(token_in_url("0123456789abcdef"), "0123456789abcdef");
    // A space becomes %20 and a plus %2B, so a decoder that reads "+" as a space still restores
    // the token. Only letters, digits and - . _ ~ stay as they are.
    EXPECT_EQ(token_in_url("a&b c+d%e#f/g?h=i-j.k_l~m"), "a%26b%20c%2Bd%25e%23f%2Fg%3Fh%3Di-j.k_l~m");
    EXPECT_EQ(token_in_url("\"<>"), "%22%3C%3E");
}

TEST(AccessRulesTest, FreshTokensDiffer)
{
    auto a = make_inspector_token();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, make_inspector_token());
}

// A reload of the page sends no token of its own, only the cookie set when the page was first opened: it is
// the session, for this port only.
TEST(AccessRulesTest, ThePagesCookieKeepsTheSessionOnItsOwnPort)
{
    AccessRules rules { 8123, "f00d" };
    EXPECT_EQ(rules.set_cookie(), "pitstop_inspector_8123=f00d; Path=/; HttpOnly; SameSite=Strict");
    struct Case {
        std::string_view cookie;
        bool let_in;
    };
    // Browsers share cookies between the ports of one host, so the port is part of the name. The
    // name must match whole: the one with a leading x contains the right text but is refused.
    for (auto c : std::initializer_list<Case> { { "pitstop_inspector_8123=f00d", true },
             { "theme=dark; pitstop_inspector_8123=f00d; lang=en", true }, { "pitstop_inspector_8123=f00e", false },
             { "pitstop_inspector_8124=f00d", false }, { "xpitstop_inspector_8123=f00d", false },
             { "pitstop_inspector_8123=", false }, { "", false } }) {
        AccessRequest r { "GET", "127.0.0.1:8123", std::nullopt, std::nullopt, std::nullopt, c.cookie };
        EXPECT_EQ(!rules.check(r), c.let_in) << c.cookie;
    }
}

}
}
