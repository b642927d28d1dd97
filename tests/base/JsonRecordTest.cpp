/*
 * Checks that read_record fills a struct from JSON through the fields its describe function
 * registers, and that it does so entirely or not at all. App is both a record of its own and a
 * nested part of Doc, so errors and defaults are tested at depth too. Input is given as a string,
 * a string view and an already parsed document.
 */
#include <pitstop/base/JsonRecord.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

struct App {
    std::string Id;
    std::int32_t Rank = 0;
    static void describe(RecordSchema<App>& s)
    {
        s.field("Id", &App::Id);
        s.field("Rank", &App::Rank);
    }
};

// url and count start with values that are neither empty nor zero, so a test can tell a field left
// alone from one that was cleared.
struct Doc {
    std::string url = "keep";
    bool on = false;
    std::int32_t count = 7;
    std::int64_t big = 0;
    float ratio = 0;
    double exact = 0;
    std::vector<std::string> names;
    std::vector<std::int32_t> numbers;
    App first;
    std::vector<App> apps;
    static void describe(RecordSchema<Doc>& s)
    {
        s.field("url", &Doc::url);
        s.field("on", &Doc::on);
        s.field("count", &Doc::count);
        s.field("big", &Doc::big);
        s.field("ratio", &Doc::ratio);
        s.field("exact", &Doc::exact);
        s.field("names", &Doc::names);
        s.field("numbers", &Doc::numbers);
        s.field("first", &Doc::first);
        s.field("apps", &Doc::apps);
    }
};

TEST(JsonRecord, FillsEveryKindOfField)
{
    Doc d;
    auto read = read_record(std::string(R"({"url":"http://x","on":true,"count":-3,"big":9007199254740993,
        "ratio":2,"exact":0.1,"names":["a","b"],"numbers":[1,2,3],"first":{"Id":"com.a","Rank":1},
        "apps":[{"Id":"com.b"},{"Rank":5,"Other":[1]}],"unknown":{"x":1}})"),
        d);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(d.url, "http://x");
    EXPECT_TRUE(d.on);
    EXPECT_EQ(d.count, -3);
    // This is 2^53 + 1, which a double cannot hold; a reader going through double would give
    // 9007199254740992.
    EXPECT_EQ(d.big, 9007199254740993LL);
    EXPECT_EQ(d.ratio, 2.0f);
    EXPECT_EQ(d.exact, 0.1);
    EXPECT_EQ(d.names, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(d.numbers, (std::vector<std::int32_t> { 1, 2, 3 }));
    EXPECT_EQ(d.first.Id, "com.a");
    ASSERT_EQ(d.apps.size(), 2u);
    EXPECT_EQ(d.apps[0].Id, "com.b");
    EXPECT_EQ(d.apps[1].Rank, 5);
    // The second app has no Id, so the field keeps its default, and its unregistered member Other
    // is skipped without an error.
    EXPECT_EQ(d.apps[1].Id, "");
}

TEST(JsonRecord, MissingAndNullMembersKeepTheField)
{
    Doc d;
    // Names match by exact case, so "URL" is just an unknown member, and null counts as absent for
    // a field.
    ASSERT_TRUE(read_record(std::string_view(R"({"URL":"case differs","count":null})"), d));
    EXPECT_EQ(d.url, "keep");
    EXPECT_EQ(d.count, 7);
}

TEST(JsonRecord, WrongKindRejectsTheWholeDocument)
{
    // Most texts open with a valid url, so a reader that stored fields as it went would be caught
    // by the check on url. The range case is one above the 32-bit maximum of 2147483647. A null is
    // refused as a list element, though it is accepted for a whole member.
    const char* rejected[] = {
        R"({"url":"x","count":"3"})",          // a numeric string is no integer
        R"({"url":"x","count":3.0})",          // nor is a fraction-form number
        R"({"url":"x","count":2147483648})",   // out of the field's range
        R"({"url":"x","on":1})",               // numbers are not truth values
        R"({"url":5})",
        R"({"url":"x","ratio":"1.5"})",
        R"({"url":"x","ratio":1e300})",        // beyond a float
        R"({"url":"x","names":"a"})",
        R"({"url":"x","names":["a",null]})",
        R"({"url":"x","numbers":[1,2.5]})",
        R"({"url":"x","first":[]})",
        R"({"url":"x","apps":[{"Id":1}]})",    // deep inside a nested record
        R"([{"url":"x"}])",                    // not an object
        R"("text")",
        R"({"url":"x"} {"url":"y"})",          // two documents
        R"({"url":"x")",                       // cut short
        "",
    };
    for (const char* text : rejected) {
        Doc d;
        // An existing element shows whether a failed read has cleared or replaced the list, as the
        // text with a bad Id inside apps might.
        d.apps.push_back(App { "old", 1 });
        auto read = read_record(std::string_view(text), d);
        ASSERT_FALSE(read) << text;
        EXPECT_FALSE(read.error().empty()) << text;
        EXPECT_EQ(d.url, "keep") << text;
        EXPECT_EQ(d.count, 7) << text;
        ASSERT_EQ(d.apps.size(), 1u) << text;
        EXPECT_EQ(d.apps[0].Id, "old") << text;
    }
}

TEST(JsonRecord, ErrorNamesTheMember)
{
    Doc d;
    auto read = read_record(std::string_view(R"({"apps":[{"Id":"a"},{"Id":2}]})"), d);
    ASSERT_FALSE(read);
    // The path counts elements from zero, so apps[1] is the second app, the one whose Id is a
    // number.
    EXPECT_EQ(read.error(), "apps[1].Id: expected a string");
}

TEST(JsonRecord, ReadsAParsedDocument)
{
    auto json = parse_json_text(R"({"Id":"com.c","Rank":2})");
    ASSERT_TRUE(json);
    App a;
    EXPECT_TRUE(read_record(*json, a));
    EXPECT_EQ(a.Id, "com.c");
    EXPECT_FALSE(parse_json_text("{nope}"));
}

}
}
