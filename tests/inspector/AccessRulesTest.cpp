#include <pitstop/inspector/AccessRules.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

TEST(AccessRulesTest, ConstantTimeEqualComparesWholeTexts)
{
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    for (auto c : std::initializer_list<Case> { { "abc", "abc", true }, { "abc", "abd", false }, { "abc", "ab", false },
             { "ab", "abc", false }, { "", "", true }, { "", "a", false }, { std::string_view("a\0b", 3), "a", false } })
        EXPECT_EQ(constant_time_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(AccessRulesTest, AnEmptyTokenLetsNobodyIn)
{
    AccessRules rules { 80, "" };
    AccessRequest r { "GET", "127.0.0.1:80", std::nullopt, std::nullopt, std::string_view("") };
    EXPECT_TRUE(rules.check(r));
}

TEST(AccessRulesTest, FreshTokensDiffer)
{
    auto a = make_inspector_token();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, make_inspector_token());
}

}
}
