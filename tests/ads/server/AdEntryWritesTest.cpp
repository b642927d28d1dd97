/*
 * Follows a server entry from its JSON text to the list of preference writes made from it. A
 * sample app config is encoded to JSON, read into a record by read_ad_entries and turned into keys
 * and values by ad_entry_writes, so the expected values are the plain ids that went in. Two tests
 * damage entries and expect refusal: a wrong kind or cut text fails while reading, a missing
 * member or undecodable id only when the writes are made. The last test holds the reader against
 * parse_json_text followed by read_record on the same texts.
 */
#include <pitstop/ads/server/AdEntryWrites.h>
#include <pitstop/tools/AdConfigEncoder.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// The check is an EXPECT because ASSERT cannot be used in a function that returns a value. After a
// failure, or with an empty list, the caller gets a default record, so the missing result is never
// dereferenced.
AdIdsFromServer read_one(const std::string& text)
{
    const std::vector<std::string_view> texts { text };
    auto records = read_ad_entries(texts);
    EXPECT_TRUE(records) << records.error();
    return !records || records->empty() ? AdIdsFromServer {} : records->front();
}

std::string entry()
{
    // The ids are given plain; the encoder puts them in the form that ad_entry_writes has to
    // decode. Of the three priorities only the middle one is set: it comes out below as flag 1
    // with "Unity", while the empty ones give flag 0 with "Admob".
    AdAppConfig app { "com.example.racer", "7654321", "ca-app-pub-3940256099942544/6300978111",
        "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/5224354917",
        "ca-app-pub-3940256099942544~5224354917", std::nullopt, AdNetworkFirst::Unity, std::nullopt };
    return *encode_ad_entry(app);
}

TEST(AdEntryWrites, WritesEveryKeyInOrder)
{
    auto writes = ad_entry_writes(read_one(entry()));
    ASSERT_TRUE(writes);
    // Collected as pairs so that one comparison covers the keys, the values, their order and their
    // number.
    std::vector<std::pair<std::string, PrefValue>> got;
    for (auto& w : *writes)
        got.emplace_back(w.key, *w.value);
    using V = PrefValue;
    // Keys differ in places from the entry's member names: the banner flag is followed by
    // VideoAdPeriority, and AdmobAppId is written as AdmobAppIds. Flags are expected as the
    // integers 0 and 1, and doesIdsUpdated comes after all the ids.
    const std::vector<std::pair<std::string, PrefValue>> expected = {
        { "BundleId", V(std::string("com.example.racer")) },
        { "isStaticAdPeriorityMatters", V(0) },
        { "StaticAdPeriority", V(std::string("Admob")) },
        { "isBannerAdPeriorityMatters", V(1) },
        { "VideoAdPeriority", V(std::string("Unity")) },
        { "isRewardedAdPeriorityMatters", V(0) },
        { "RewardedAdPeriority", V(std::string("Admob")) },
        { "UnityAdIds", V(std::string("7654321")) },
        { "AdmobBannerAdIds", V(std::string("ca-app-pub-3940256099942544/6300978111")) },
        { "AdmobInsterstitialAdIds", V(std::string("ca-app-pub-3940256099942544/1033173712")) },
        { "AdmobRewardedAdIds", V(std::string("ca-app-pub-3940256099942544/5224354917")) },
        { "AdmobAppIds", V(std::string("ca-app-pub-3940256099942544~5224354917")) },
        { "doesIdsUpdated", V(1) },
    };
    EXPECT_EQ(got, expected);
}

TEST(AdEntryWrites, RefusesTheWholeEntryWhenAnyValueFails)
{
    auto json = nlohmann::json::parse(entry());
    for (const char* member : { "UnityAdIds", "AdmobBannerAdIds", "AdmobInsterstitialAdIds", "AdmobRewardedAdIds",
             "AdmobAppId" }) {
        auto broken = json;
        // Too short for the character selection, and no numbers for the recombination.
        broken[member] = std::string(member) == "UnityAdIds" ? "abc" : "ca-app-pub-garbage";
        // The broken value is still a string, so read_one succeeds and the refusal comes from
        // decoding. The error has to name the member.
        auto undecoded = ad_entry_writes(read_one(broken.dump()));
        ASSERT_FALSE(undecoded) << member;
        EXPECT_NE(undecoded.error().find(member), std::string::npos) << undecoded.error();

        // An absent member is no reading error either: read_one still expects success, and
        // ad_entry_writes is what refuses.
        auto missing = json;
        missing.erase(member);
        auto absent = ad_entry_writes(read_one(missing.dump()));
        ASSERT_FALSE(absent) << member;
        EXPECT_EQ(absent.error(), std::string(member) + " is missing");
    }
    // A flag that was left out must be refused too, not taken for false.
    auto no_flag = json;
    no_flag.erase("isRewardedAdPeriorityMatters");
    EXPECT_FALSE(ad_entry_writes(read_one(no_flag.dump())));
}

TEST(ReadAdEntries, OneRejectedEntryRejectsAll)
{
    // Kept in a named string because the views in the list do not own their text; a temporary
    // would be gone before the read.
    const std::string e = entry();
    const std::vector<std::string_view> texts { e, R"({"BundleId": 5})", e };
    auto records = read_ad_entries(texts);
    ASSERT_FALSE(records);
    // With position 0, rfind can match only at the start, so this checks the prefix. Entries are
    // numbered from one: the bad text at index 1 is entry 2.
    EXPECT_EQ(records.error().rfind("entry 2: ", 0), 0u) << records.error();

    const std::vector<std::string_view> cut { R"({"BundleId":"com.example.racer","UnityAdIds":"x)" };
    EXPECT_FALSE(read_ad_entries(cut));
}

}
}

namespace pitstop {
namespace {

// The one-pass reader gives what reading a parsed tree with the record's schema gives, on the forms where
// the two could part: duplicates, nulls, wrong kinds, nested values and broken text; and where simdjson's
// On-Demand parser could part from nlohmann's: values it checks only when asked for (those of members no
// record holds), escapes, surrogates, numbers, control characters, what follows the object, and nesting
// deeper than simdjson goes.
TEST(ReadAdEntries, OnePassReadMatchesTheParsedRecord)
{
    // The brackets are balanced, so the text is valid JSON and only its depth of 3000 arrays is
    // unusual.
    const std::string deep = R"({"BundleId":"a","Notes":)" + std::string(3000, '[') + std::string(3000, ']') + "}";
    // The control character is joined on from outside the raw strings, since inside one \x01 would
    // stay a backslash and three more characters.
    const std::string control = std::string(R"({"Notes":"a)") + '\x01' + R"("})";
    const std::string cases[] = {
        R"({"BundleId":"a","BundleId":"b"})",
        R"({"BundleId":"a","BundleId":null})",
        R"({"BundleId":5,"BundleId":"b"})",
        R"({"BundleId":"a","BundleId":5})",
        R"({"isStaticAdPeriorityMatters":1})",
        R"({"isStaticAdPeriorityMatters":true,"UnityAdIds":"u","Notes":{"BundleId":"x"},"More":[1,{"a":2}]})",
        R"({"AdmobAppId":["x"],"BundleId":7})",
        R"({"UnityAdIds":{"UnityAdIds":"x"}})",
        R"({"BundleId":"a"} x)",
        R"({"BundleId":"a",})",
        R"({"BundleId":"\u00e9\ud83d\ude00"})",
        R"({"BundleId":1e999})",
        R"({})",
        R"({"Notes":tru,"BundleId":"a"})",
        R"({"Notes":nul})",
        R"({"Notes":truex})",
        R"({"Notes":null1})",
        R"({"Notes":01})",
        R"({"Notes":1.})",
        R"({"Notes":-})",
        R"({"Notes":1e})",
        R"({"Notes":.5})",
        R"({"Notes":1e999})",
        R"({"Notes":123456789012345678901234567890,"More":-0,"Less":1E+2,"Tiny":1e-999})",
        R"({"Notes":[1,]})",
        R"({"Notes":[1 2]})",
        R"({"Notes":{"a":}})",
        R"({"Notes":{"a" 1}})",
        R"({"Notes":"\x"})",
        R"({"Notes":"\udc00"})",
        R"({"Notes":"\ud800"})",
        R"({"Notes":"\ud834\u0041"})",
        R"({"BundleId":"\uD834\uDD1E\u0000"})",
        R"({"Bundle\u0049d":"escaped name"})",
        R"({"\x":1})",
        control,
        R"({"BundleId":"a"}})",
        R"({"BundleId":"a"}{})",
        R"({"BundleId":"a"}  )",
        R"([{"BundleId":"a"}])",
        R"("BundleId")",
        "",
        deep,
    };
    for (const std::string& text : cases) {
        const std::vector<std::string_view> texts { text };
        auto records = read_ad_entries(texts);
        bool ok = records.ok();

        // The reference result: parse the whole text, then read the tree with the schema. The tree
        // keeps the last of two equal keys, so 5 followed by "b" reads as "b", while "a" followed
        // by 5 is refused.
        auto json = parse_json_text(text);
        AdIdsFromServer expected;
        // Stands when parsing itself fails; a text that parses but does not fit the schema
        // replaces it with that read's own error.
        std::string expected_why = "not valid JSON";
        bool expected_ok = false;
        if (json) {
            auto read = read_record(*json, expected);
            expected_ok = read.ok();
            if (!read)
                expected_why = read.error();
        }
        ASSERT_EQ(ok, expected_ok) << text;
        if (!ok) {
            EXPECT_EQ(records.error(), "entry 1: " + expected_why) << text;
            continue;
        }
        // The schema read does not list absent members, so the list is built here, with null
        // counted as absent. The vectors are compared in order, so these names must stand in the
        // order in which the reader reports them.
        for (const char* member : { "BundleId", "isStaticAdPeriorityMatters", "StaticAdPeriority",
                 "isBannerAdPeriorityMatters", "BannerAdPeriority", "isRewardedAdPeriorityMatters",
                 "RewardedAdPeriority", "UnityAdIds", "AdmobBannerAdIds", "AdmobInsterstitialAdIds",
                 "AdmobRewardedAdIds", "AdmobAppId" })
            if (auto it = json->find(member); it == json->end() || it->is_null())
                expected.missing_members.emplace_back(member);
        const auto& got = records->at(0);
        EXPECT_EQ(got.BundleId, expected.BundleId) << text;
        EXPECT_EQ(got.isStaticAdPeriorityMatters, expected.isStaticAdPeriorityMatters) << text;
        EXPECT_EQ(got.UnityAdIds, expected.UnityAdIds) << text;
        EXPECT_EQ(got.AdmobAppId, expected.AdmobAppId) << text;
        EXPECT_EQ(got.missing_members, expected.missing_members) << text;
    }
}

}
}
