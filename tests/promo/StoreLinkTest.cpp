/*
 * Checks, from tables of literal inputs, that text is percent-encoded byte by byte and that the
 * store page link built from a package id keeps that id inside its query value.
 */
#include <pitstop/promo/StoreLink.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

struct EncodeCase {
    std::string in;
    std::string out;
};

TEST(StoreLink, PercentEncodesEverythingButUnreservedBytes)
{
    // The explicit length of 2 keeps the leading NUL, at which a plain literal would end.
    const EncodeCase cases[] = {
        { "com.studio.Game_2-x~", "com.studio.Game_2-x~" },
        { "", "" },
        { "a b", "a%20b" },
        { "x&id=evil#frag", "x%26id%3Devil%23frag" },
        { "../../path?q=1", "..%2F..%2Fpath%3Fq%3D1" },
        { "100%", "100%25" },
        { "+:@", "%2B%3A%40" },
        { std::string("\x00\x7f", 2), "%00%7F" },
        { "\xc3\xa9\xff", "%C3%A9%FF" }, // UTF-8 byte by byte, upper-case hex
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent_encode(c.in), c.out) << "input: " << c.in;
}

TEST(StoreLink, PageUrlKeepsThePackageIdInsideTheQueryValue)
{
    EXPECT_EQ(store_page_url(kDefaultStoreWebHost, "com.studio.rally"),
        "https://play.google.com/store/apps/details?id=com.studio.rally");
    // Left as they are, the slash, question mark and hash could be read as URL structure; encoded,
    // they stay part of id.
    EXPECT_EQ(store_page_url("http://127.0.0.1:8080", "a/b?c#d"),
        "http://127.0.0.1:8080/store/apps/details?id=a%2Fb%3Fc%23d");
}

}
}
