#include "ads/server/AdConfigScanner.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

struct ScanCase {
    const char* name;
    const char* document;
    std::vector<std::string> entries; // expected entry texts; ignored when rejected
    bool rejected = false;
};

class ScanTable : public ::testing::TestWithParam<ScanCase> { };

TEST_P(ScanTable, CutsEntriesByBraces)
{
    const auto& c = GetParam();
    std::string why;
    auto scan = scan_ad_config(c.document, &why);
    if (c.rejected) {
        EXPECT_FALSE(scan) << c.name;
        EXPECT_FALSE(why.empty());
        return;
    }
    ASSERT_TRUE(scan) << c.name << ": " << why;
    EXPECT_EQ(scan->texts, c.entries);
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

}
}
