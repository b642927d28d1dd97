/*
 * Pins down how the cross-promotion JSON is read: which documents parse_descriptor() accepts, and
 * what it makes of odd values inside them. The reading is lenient about the version, which falls
 * back to 0, and strict about the Android app list, where a wrong type rejects the whole document.
 * A last test runs shared JSON fixtures through this parser and two read_record() targets and
 * expects the same verdict from each.
 */
#include <pitstop/promo/ChartBoostCredentials.h>
#include <pitstop/promo/Credentials.h>
#include <pitstop/promo/CrossPromoDescriptor.h>

#include "tests/base/JsonFixtures.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

struct VersionCase {
    const char* json; // the value of "Version"
    std::int32_t version;
};

TEST(CrossPromoDescriptor, VersionReadingTable)
{
    // Accepts an integer, or a string holding one with optional surrounding whitespace and a
    // single sign. Anything else gives 0, including 7.0, 1e2 and values outside 32 bits:
    // 2147483647 is kept, one more reads as 0. The lowest value is written as -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    const VersionCase cases[] = {
        { "7", 7 },
        { "\"7\"", 7 },
        { "-3", -3 },
        { "\"  +12\\t\"", 12 },
        { "\"\\n-5 \"", -5 },
        { "2147483647", 2147483647 },
        { "\"-2147483648\"", -2147483647 - 1 },
        { "-2147483648", -2147483647 - 1 },
        { "2147483648", 0 },
        { "\"2147483648\"", 0 },
        { "\"99999999999999999999\"", 0 },
        { "18446744073709551615", 0 },
        { "7.0", 0 },
        { "\"7.0\"", 0 },
        { "1e2", 0 },
        { "true", 0 },
        { "null", 0 },
        { "\"seven\"", 0 },
        { "\"\"", 0 },
        { "\"+\"", 0 },
        { "\"+-7\"", 0 },
        { "\"7 7\"", 0 },
        { "\"0x10\"", 0 },
        { "[7]", 0 },
        { "{\"v\":7}", 0 },
    };
    for (const auto& c : cases) {
        // The text is pasted in unquoted, so each entry must itself be valid JSON. The document is
        // accepted even when the version is unusable.
        auto desc = parse_descriptor(std::string("{\"Version\": ") + c.json + "}");
        ASSERT_TRUE(desc) << c.json;
        EXPECT_EQ(desc->Version, c.version) << c.json;
    }
}

TEST(CrossPromoDescriptor, MissingVersionReadsZero)
{
    auto desc = parse_descriptor(R"({"AppsList-Android": []})");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->Version, 0);
}

TEST(CrossPromoDescriptor, ReadsTheAndroidListInOrder)
{
    auto desc = parse_descriptor(R"({
        "Version": "4", "Extra": {"x": 1},
        "AppsList-iOS": [{"AppTitle": "Ios", "IconUrl": "i", "Id": "ios.app"}],
        "AppsList-Android": [
            {"AppTitle": "Rally", "IconUrl": "http://h/0.png", "Id": "com.s.rally", "Rating": 5},
            {"Id": "com.s.drift"},
            {"appTitle": "wrong case", "AppTitle": null}
        ]})");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->Version, 4);
    // Entries are not filtered: the one with only an Id and the one with no usable field both
    // count. Missing and null fields read as empty, unknown members are ignored, and names match
    // by exact case, so appTitle is not taken for AppTitle.
    ASSERT_EQ(desc->AppsCount, 3);
    ASSERT_EQ(desc->Items.size(), 3u);
    EXPECT_EQ(desc->Items[0].AppTitle, "Rally");
    EXPECT_EQ(desc->Items[0].IconUrl, "http://h/0.png");
    EXPECT_EQ(desc->Items[0].Id, "com.s.rally");
    EXPECT_EQ(desc->Items[1].Id, "com.s.drift");
    EXPECT_EQ(desc->Items[1].IconUrl, "");
    EXPECT_EQ(desc->Items[2].AppTitle, "");
}

TEST(CrossPromoDescriptor, OnlyTheIosListGivesNoApps)
{
    // The lower-case key is not the Android list either, so the list counts as missing, which is
    // allowed and gives no apps.
    auto desc = parse_descriptor(R"({"Version": 2, "AppsList-iOS": [{"Id": "a"}], "appslist-android": [{"Id": "b"}]})");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->AppsCount, 0);
    EXPECT_TRUE(desc->Items.empty());
}

TEST(CrossPromoDescriptor, RejectsWhatIsNoDescriptor)
{
    // Covers text that is not complete JSON, roots that are not objects, and lists or entries of
    // the wrong type. A number as Id is refused and not converted, although the version may be a
    // number or a string.
    const char* rejected[] = {
        "",
        "not json",
        "{\"Version\": 1,",
        "[1, 2]",
        "\"text\"",
        "7",
        // Only a missing Android list reads as empty; any other kind of value is no list.
        R"({"AppsList-Android": null})",
        R"({"AppsList-Android": {"Id": "a"}})",
        R"({"AppsList-Android": "a"})",
        R"({"AppsList-Android": 3})",
        R"({"AppsList-Android": [1]})",
        R"({"AppsList-Android": [{"Id": 5}]})",
        R"({"AppsList-Android": [{"IconUrl": ["x"]}]})",
    };
    for (const char* text : rejected)
        EXPECT_FALSE(parse_descriptor(text)) << text;
}

}
}

namespace pitstop {
namespace {

// The catalogue, the panel's link document and the house document read whole documents only.
TEST(PromoDocuments, JsonFixturesHaveTheirVerdicts)
{
    // One flag per fixture serves all three readers, so a valid fixture must be readable by each
    // of them even if it holds none of their fields.
    for (const auto& f : test::json_fixtures()) {
        const auto text = test::json_fixture_text(f);
        EXPECT_EQ(parse_descriptor(text).has_value(), f.valid) << "catalogue " << f.file;
        // Made afresh for each fixture, so nothing read from an earlier one carries over.
        Credentials links;
        EXPECT_EQ(read_record(text, links).ok(), f.valid) << "links " << f.file;
        ChartBoostCredentials house;
        EXPECT_EQ(read_record(text, house).ok(), f.valid) << "house " << f.file;
    }
}

}
}
