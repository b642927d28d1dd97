#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return { s.begin(), s.end() }; }

TEST(Base64, Rfc4648Vectors)
{
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(bytes_of(c.plain)), c.encoded);
        auto decoded = base64_decode(c.encoded);
        ASSERT_TRUE(decoded) << c.encoded;
        EXPECT_EQ(*decoded, bytes_of(c.plain));
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256 * 3 + 2; ++i)
        all.push_back(std::uint8_t(i * 7));
    std::string text = base64_encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(base64_decode(text), all);
}

TEST(Base64, RejectsMalformedText)
{
    const char* rejected[] = {
        "Zg=",       // length not a multiple of four
        "Zg",        // padding missing
        "Zm9v\n",    // line break
        "Zm 9",      // white space
        "Zm9-",      // URL-safe alphabet
        "Zm9_",
        "Z===",      // too much padding
        "====",
        "Zg==Zm9v",  // padding in the middle
        "Z=g=",
        "Zh==",      // dropped bits not zero: only "Zg==" encodes 'f'
        "Zm9=",      // same for two bytes: "Zm8="
        "Zm\xC3\xA9",// non-ASCII
    };
    for (const char* text : rejected)
        EXPECT_FALSE(base64_decode(text)) << text;
    EXPECT_FALSE(base64_decode(std::string_view("Zm\0v", 4)));
}

}
}
