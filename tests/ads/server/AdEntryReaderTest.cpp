#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdEntryReader.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

void expect_same(const AdIdsFromServer& a, const AdIdsFromServer& b, const std::string& where)
{
    EXPECT_EQ(a.BundleId, b.BundleId) << where;
    EXPECT_EQ(a.UnityAdIds, b.UnityAdIds) << where;
    EXPECT_EQ(a.AdmobAppId, b.AdmobAppId) << where;
    EXPECT_EQ(a.isBannerAdPeriorityMatters, b.isBannerAdPeriorityMatters) << where;
    EXPECT_EQ(a.missing_members, b.missing_members) << where;
}

// An entry read where it lies in its document reads as the same text copied out: at every cut of a buffer
// whose bytes after the cut would complete or change the entry (a closing brace, the rest of a string,
// another member), the verdict and the record are those of the text alone.
TEST(AdEntryReader, WhatFollowsTheTextNeverCounts)
{
    const std::string entry = R"({"BundleId":"a\"}","UnityAdIds":"u","isBannerAdPeriorityMatters":true})";
    const std::string buffer = entry + R"(,"AdmobAppId":"x"}]})" + std::string(100, ' ');
    AdEntryReader reader;
    for (std::size_t n = 0; n <= entry.size() + 20; ++n) {
        const std::string_view text(buffer.data(), n);
        const std::string where = "cut at " + std::to_string(n);
        AdIdsFromServer in_place, copied;
        auto a = reader.read(text, in_place, buffer.size() - n);
        auto b = reader.read(text, copied);
        ASSERT_EQ(a.ok(), b.ok()) << where;
        EXPECT_EQ(a.ok(), n == entry.size()) << where;
        if (!a)
            EXPECT_EQ(a.error(), b.error()) << where;
        else
            expect_same(in_place, copied, where);
    }
}

TEST(AdEntryReader, ARefusedEntryLeavesTheRecordAsItWas)
{
    AdEntryReader reader;
    AdIdsFromServer record;
    record.BundleId = "kept";
    for (const char* text : { R"({"UnityAdIds":"u","BundleId":5})", R"({"UnityAdIds":"u",)", "[]" }) {
        EXPECT_FALSE(reader.read(text, record)) << text;
        EXPECT_EQ(record.BundleId, "kept") << text;
        EXPECT_TRUE(record.UnityAdIds.empty()) << text;
        EXPECT_TRUE(record.missing_members.empty()) << text;
    }
}

// read_ad_entries with the document the entries were cut from reads them in place (the last one has less of
// the document after it than the parser reads past its input); entries that are not views into the document
// named are read all the same.
TEST(ReadAdEntries, InTheirDocumentAsOutOfIt)
{
    const std::string doc = R"({"apps":[{"BundleId":"a","UnityAdIds":"1"},)" + std::string(200, ' ')
        + R"({"BundleId":"b"},{"BundleId":"c","isBannerAdPeriorityMatters":false}]})";
    auto scan = scan_ad_config(doc);
    ASSERT_TRUE(scan) << scan.error();
    ASSERT_EQ(scan->texts.size(), 3u);
    auto in_place = read_ad_entries(scan->texts, doc);
    auto copied = read_ad_entries(scan->texts);
    const std::string elsewhere = doc;
    auto other = read_ad_entries(scan->texts, elsewhere);
    ASSERT_TRUE(in_place && copied && other);
    ASSERT_EQ(in_place->size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        expect_same((*in_place)[n], (*copied)[n], "entry " + std::to_string(n + 1));
        expect_same((*other)[n], (*copied)[n], "entry " + std::to_string(n + 1));
    }
    EXPECT_EQ((*in_place)[2].BundleId, "c");
}

}
}
