/*
 * Checks the reading of AppLovin's reward event, a text of fields separated by '|': event name,
 * amount, currency. The splitter keeps empty fields so that positions stay fixed, and the amount
 * and currency checks rely on that to tell an empty field from a missing one. Each check looks at
 * its own field alone and, on failure, quotes the whole event in its error.
 */
#include <pitstop/ads/placement/AppLovinRewardText.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

TEST(AppLovinRewardText, SplitKeepsEmptyFields)
{
    EXPECT_EQ(split_event_fields("A|25|coins"), (std::vector<std::string_view> { "A", "25", "coins" }));
    // Two separators make three fields, even when nothing follows them.
    EXPECT_EQ(split_event_fields("A||"), (std::vector<std::string_view> { "A", "", "" }));
    EXPECT_EQ(split_event_fields("A"), (std::vector<std::string_view> { "A" }));
}

TEST(AppLovinRewardText, DecimalNumbers)
{
    struct Case {
        const char* text;
        bool number;
    };
    // Digits on one side of the point are enough. Exponents, surrounding blanks, "nan" and "inf",
    // which `strtod` would take, are refused.
    const Case cases[] = {
        { "25", true }, { "-2.5", true }, { "+3", true }, { "0.75", true }, { ".5", true }, { "5.", true },
        { "", false }, { "-", false }, { ".", false }, { "1.2.3", false }, { "ten", false }, { "1e3", false },
        { " 25", false }, { "nan", false }, { "inf", false }, { "25coins", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_decimal_number(c.text), c.number) << '"' << c.text << '"';
}

TEST(AppLovinRewardText, FaultsNameTheMissingOrBadField)
{
    EXPECT_TRUE(check_reward_amount("REWARDAPPROVEDINFO|25|coins"));
    EXPECT_TRUE(check_reward_currency("REWARDAPPROVEDINFO|25|coins"));
    // An empty currency is still a field.
    EXPECT_TRUE(check_reward_currency("REWARDAPPROVEDINFO|25|"));

    EXPECT_FALSE(check_reward_amount("REWARDAPPROVEDINFO"));
    EXPECT_FALSE(check_reward_amount("REWARDAPPROVEDINFO|lots|coins"));
    // The amount field is present but empty, which is no number.
    EXPECT_FALSE(check_reward_amount("REWARDAPPROVEDINFO||coins"));
    // Two fields: the amount reads, the currency is missing.
    EXPECT_TRUE(check_reward_amount("REWARDAPPROVEDINFO|25"));
    EXPECT_FALSE(check_reward_currency("REWARDAPPROVEDINFO|25"));
    EXPECT_EQ(check_reward_amount("REWARDAPPROVEDINFO|lots|coins").error(),
        "AppLovin reward event with an amount that is not a number: REWARDAPPROVEDINFO|lots|coins");
    EXPECT_EQ(check_reward_currency("REWARDAPPROVEDINFO|25").error(),
        "AppLovin reward event without a currency: REWARDAPPROVEDINFO|25");
}

}
}
