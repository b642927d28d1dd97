#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/base/Utf16Units.h>

#include "tests/base/JsonFixtures.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

struct ScanCase {
    const char* name;
    std::string document;
    std::vector<std::string> entries; // expected entry texts; ignored when rejected
    bool rejected = false;
};

class ScanTable : public ::testing::TestWithParam<ScanCase> { };

TEST_P(ScanTable, CutsEntriesByBraces)
{
    const auto& c = GetParam();
    auto scan = scan_ad_config(c.document);
    if (c.rejected) {
        ASSERT_FALSE(scan) << c.name;
        EXPECT_FALSE(scan.error().empty());
        return;
    }
    ASSERT_TRUE(scan) << c.name << ": " << scan.error();
    EXPECT_EQ(std::vector<std::string>(scan->texts.begin(), scan->texts.end()), c.entries);
    ASSERT_EQ(scan->indices.size(), scan->texts.size());
}

INSTANTIATE_TEST_SUITE_P(Documents, ScanTable,
    ::testing::Values(
        ScanCase { "wrapper_array", R"({"apps":[{"a":1},{"b":2},{"c":3}]})", { R"({"a":1})", R"({"b":2})", R"({"c":3})" } },
        ScanCase { "leading_text_without_braces", "junk [ {\"x\": [ {\"a\":1} ]}", { R"({"a":1})" } },
        ScanCase { "empty_wrapper", "{}", {} },
        ScanCase { "no_brace_at_all", "<html>not found</html>", {} },
        ScanCase { "empty_text", "", {} },
        ScanCase { "extra_closing_braces_skipped", R"({"apps":[{"a":1}]}}}})", { R"({"a":1})" } },
        // What stands around the braces is the server's: a call around the document, a note after it, a
        // wrapper left open, a NUL between entries (an entry holding one is refused by the entry reader).
        ScanCase { "wrapped_in_a_call", R"(load({"apps":[{"a":1},{"b":2}]});)", { R"({"a":1})", R"({"b":2})" } },
        ScanCase { "note_after_the_document", "{\"apps\":[{\"a\":1}]}\n-- served by cfg-7 (cached)\n",
            { R"({"a":1})" } },
        ScanCase { "closing_note_with_a_brace", R"({"apps":[{"a":1}]} end}})", { R"({"a":1})" } },
        ScanCase { "wrapper_never_closed", R"({"apps":[{"a":1}])", { R"({"a":1})" } },
        ScanCase { "wrapper_with_no_entry_never_closed", R"({"apps":[)", {} },
        ScanCase { "nul_between_entries", std::string("{\"apps\":[{\"a\":1},\0{\"b\":2}]}\0", 28),
            { R"({"a":1})", R"({"b":2})" } },
        // A note that opens a brace of its own opens an entry; it pairs with no closing brace.
        ScanCase { "note_opening_a_brace", R"({"apps":[{"a":1}]} see {notes)", {}, true },
        // A top-level array: its first entry is taken for the wrapper, so the first '}' closes the next one
        // before it opens.
        ScanCase { "top_level_array", R"([{"a":1},{"b":2}])", {}, true },
        ScanCase { "entry_never_closed", R"({"apps":[{"a":1},{"b":2)", {}, true },
        ScanCase { "closing_brace_before_wrapper", R"(} {"apps":[{"a":1}]})", {}, true },
        // A '}' inside a string cuts the entry short; the JSON reader rejects the piece later.
        ScanCase { "brace_inside_string", R"({"apps":[{"a":"x}y"}]})", { R"({"a":"x})" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdConfigScanner, RecordsBracePositions)
{
    const std::string doc = R"({"apps":[{"a":1}, {"b":22}]})";
    auto scan = scan_ad_config(doc);
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->indices.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        const auto& i = scan->indices[n];
        EXPECT_EQ(doc[i.GetStartIndex()], '{');
        EXPECT_EQ(doc[i.GetEndIndex()], '}');
        EXPECT_EQ(doc.substr(i.GetStartIndex(), i.GetEndIndex() - i.GetStartIndex() + 1), scan->texts[n]);
    }
    EXPECT_EQ(scan->indices[0].GetStartIndex(), 9);
    EXPECT_EQ(scan->indices[0].GetEndIndex(), 15);
}

// Positions count UTF-16 units of the text, the texts are whole entries. Bytes that are not UTF-8 count as the
// replacement character a text decoder makes of them, one for each ill-formed sequence; within an entry the
// entry reader refuses them.
TEST(AdConfigScanner, PositionsCountUtf16Units)
{
    struct Case {
        const char* name;
        std::string document;
        std::vector<std::pair<int, int>> positions;
        bool entry_refused = false;
    };
    const std::vector<Case> cases = {
        { "ascii", R"({"n":"ab",[{"a":1},{"b":"cd"}]})", { { 11, 17 }, { 19, 28 } } },
        // e-acute is two bytes and one unit, the euro sign three bytes and one unit.
        { "bmp characters", "{\"n\":\"\u00e9\u20ac\",[{\"a\":1},{\"b\":\"\u00e9\u20ac\"}]}", { { 11, 17 }, { 19, 28 } } },
        // A character outside the Basic Multilingual Plane is four bytes and two units.
        { "surrogate pair", "{\"n\":\"\U0001F600\",[{\"a\":1},{\"b\":\"\U0001F600\"}]}", { { 11, 17 }, { 19, 28 } } },
        { "stray byte before an entry", "{\"n\":\"\xFF" "b\",[{\"a\":1},{\"b\":\"cd\"}]}", { { 11, 17 }, { 19, 28 } } },
        // A sequence cut short is one replacement character, however many of its bytes came.
        { "cut sequence before an entry", "{\"n\":\"\xE2\x82" "b\",[{\"a\":1},{\"b\":\"cd\"}]}", { { 11, 17 }, { 19, 28 } } },
        // An encoded surrogate is no sequence's start beyond its lead: three bytes, three replacements.
        { "encoded surrogate before an entry", "{\"n\":\"\xED\xA0\x80\",[{\"a\":1},{\"b\":\"cd\"}]}",
            { { 12, 18 }, { 20, 29 } } },
        { "invalid after the last brace", "{\"n\":\"ab\",[{\"a\":1},{\"b\":\"cd\"}]}\xFF\xC3", { { 11, 17 }, { 19, 28 } } },
        { "invalid inside an entry", "{\"n\":\"ab\",[{\"a\":1},{\"b\":\"\xFF" "d\"}]}", { { 11, 17 }, { 19, 28 } }, true },
    };
    for (const auto& c : cases) {
        auto scan = scan_ad_config(c.document);
        ASSERT_TRUE(scan) << c.name << ": " << scan.error();
        std::vector<std::pair<int, int>> got;
        for (auto& i : scan->indices)
            got.push_back({ i.GetStartIndex(), i.GetEndIndex() });
        EXPECT_EQ(got, c.positions) << c.name;
        ASSERT_EQ(scan->texts.size(), 2u);
        EXPECT_EQ(scan->texts[0], R"({"a":1})") << c.name;
        EXPECT_TRUE(scan->texts[1].starts_with("{\"b\":\"") && scan->texts[1].ends_with("\"}")) << c.name;
        auto records = read_ad_entries(scan->texts);
        EXPECT_EQ(records.ok(), !c.entry_refused) << c.name;
        if (!records)
            EXPECT_EQ(records.error(), "entry 2: not valid JSON") << c.name;
    }
}

}
}

namespace pitstop {
namespace {

// The scanning rules done the slow way, two passes one character at a time: the wide paths of the scanner
// must agree with it wherever braces fall relative to the 16-, 32- and 64-byte steps.
std::optional<std::vector<std::pair<int, int>>> slow_scan(const std::string& t)
{
    std::vector<std::pair<int, int>> entries;
    const auto wrapper = t.find('{');
    if (wrapper == std::string::npos)
        return entries;
    for (std::size_t p = wrapper + 1; p < t.size(); ++p)
        if (t[p] == '{')
            entries.push_back({ static_cast<int>(p), 0 });
    std::size_t k = 0;
    for (std::size_t q = 0; q < t.size(); ++q)
        if (t[q] == '}' && k < entries.size())
            entries[k++].second = static_cast<int>(q);
    if (k < entries.size())
        return std::nullopt;
    for (auto [start, end] : entries)
        if (end < start)
            return std::nullopt;
    // Byte offsets to UTF-16 units, one prefix at a time.
    for (auto& [start, end] : entries) {
        start = static_cast<int>(*utf16_length(std::string_view(t).substr(0, start)));
        end = static_cast<int>(*utf16_length(std::string_view(t).substr(0, end)));
    }
    return entries;
}

TEST(AdConfigScanner, AgreesWithTheSlowScanAtEveryAlignment)
{
    for (int pad = 0; pad < 70; ++pad) {
        for (int variant = 0; variant < 5; ++variant) {
            // Variant 4 spreads characters of two, three and four bytes over the padding, so that they fall
            // into the scanner's blocks at every offset before and after a brace.
            auto gap = [&](int n) {
                if (variant != 4)
                    return std::string(n, ' ');
                static const char* wide[] = { "\u00e9", "\u20ac", "\U0001F600" };
                std::string g;
                for (int c = 0; c < n; ++c)
                    g += c % 5 == 0 ? wide[(n + c) % 3] : " ";
                return g;
            };
            std::string doc = gap(pad) + "{\"apps\":[";
            for (int e = 0; e < 9; ++e)
                doc += gap((pad * 7 + e * 13) % 90) + "{\"n\":\"" + gap(e * 5) + "\"},";
            if (variant == 1)
                doc += "{\"open\":1";                 // an entry never closed
            if (variant == 2)
                doc.insert(pad / 2, "}");             // a closing brace before the wrapper
            if (variant == 3)
                doc += "}}" + std::string(pad, 'x') + "{\"late\":1}"; // spare braces, then a late entry
            doc += "]}";
            auto expected = slow_scan(doc);
            auto scan = scan_ad_config(doc);
            ASSERT_EQ(scan.ok(), expected.has_value()) << "pad " << pad << " variant " << variant;
            if (!scan)
                continue;
            std::vector<std::pair<int, int>> got;
            for (auto& i : scan->indices)
                got.push_back({ i.GetStartIndex(), i.GetEndIndex() });
            EXPECT_EQ(got, *expected) << "pad " << pad << " variant " << variant;
        }
    }
}

}
}

namespace pitstop {
namespace {

// The whole reading of a document, as the dispatcher does it: cut by braces, then every entry read by the
// entry reader, which is a standard JSON reader: each fixture as an entry's text has its verdict.
TEST(AdConfigReader, EntriesAreReadAsStrictJson)
{
    for (const auto& f : test::json_fixtures()) {
        const auto text = test::json_fixture_text(f);
        const std::vector<std::string_view> entries { text };
        EXPECT_EQ(read_ad_entries(entries).ok(), f.valid) << f.file;
    }
    // A document is refused as a whole for its braces and its entries, never for what stands around them.
    struct Case {
        std::string document;
        const char* refusal; // empty when every entry is read
    };
    const std::vector<Case> cases = {
        { R"(load({"apps":[{"BundleId":"a"},{"BundleId":"b"}]});)", "" },
        { "{\"apps\":[{\"BundleId\":\"a\"}]}\n# generated by cfg-7\n", "" },
        { std::string("{\"apps\":[{\"BundleId\":\"a\"}]}") + '\0' + "junk", "" },
        { R"({"apps":[{"BundleId":"a"}, x])", "" },
        { R"({"apps":[{"BundleId":"a"} x])", "" },
        { std::string(R"({"apps":[{"BundleId":"a")") + '\0' + R"(}]})", "entry 1: not valid JSON" },
        { R"({"apps":[{"BundleId":"a" x}]})", "entry 1: not valid JSON" },
        { R"({"apps":[{"BundleId":"a"},{"b":"x}y"}]})", "entry 2: not valid JSON" },
        { R"({"apps":[{"BundleId":"a"},{"b":1)", "entry 2 has no closing brace" },
    };
    for (const auto& c : cases) {
        auto scan = scan_ad_config(c.document);
        auto records = scan ? read_ad_entries(scan->texts) : Result<std::vector<AdIdsFromServer>>(Error { scan.error() });
        EXPECT_EQ(records ? std::string() : records.error(), c.refusal) << c.document;
        if (records)
            EXPECT_EQ(records->front().BundleId, "a") << c.document;
    }
}

// One entry read under the rules of a parsed object, whichever parser reads it: a whole number beyond 64
// bits, which the fast parser cannot hold, is read all the same; one beyond a double is refused, as before.
TEST(AdConfigReader, EntriesKeepTheirRulesWhicheverParserReadsThem)
{
    struct Case {
        std::string entry;
        const char* bundle; // the record's BundleId, or null when the entry is refused
        const char* why;    // the refusal
    };
    const std::vector<Case> cases = {
        { R"({"BundleId":"a","BundleId":"b"})", "b", "" },
        { R"({"BundleId":"a","BundleId":null})", "", "" },
        { R"({"BundleId":"a","Notes":123456789012345678901234567890})", "a", "" },
        { R"({"BundleId":"a","Notes":1e400})", nullptr, "entry 1: not valid JSON" }, // beyond a double
        { R"({"BundleId":"a","Notes":[[{"x":1}]]})", "a", "" },
        { R"({"BundleId":7})", nullptr, "entry 1: BundleId: expected a string" },
        { R"({"BundleId":"a","isStaticAdPeriorityMatters":"yes"})", nullptr,
            "entry 1: isStaticAdPeriorityMatters: expected true or false" },
        { R"({"BundleId":"a",})", nullptr, "entry 1: not valid JSON" },
        { R"(["BundleId"])", nullptr, "entry 1: document: expected a JSON object" },
    };
    for (const auto& c : cases) {
        std::string_view texts[] = { c.entry };
        auto records = read_ad_entries(texts);
        if (!c.bundle) {
            ASSERT_FALSE(records) << c.entry;
            EXPECT_EQ(records.error(), c.why) << c.entry;
            continue;
        }
        ASSERT_TRUE(records) << c.entry << ": " << records.error();
        EXPECT_EQ((*records)[0].BundleId, c.bundle) << c.entry;
    }
}

}
}
