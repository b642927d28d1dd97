/*
 * Checks the tool that encodes ad identifiers and builds the ad document, against the decoder that
 * reads the identifiers back. An identifier is either restored exactly or refused with an error,
 * never silently altered. The same strictness holds one level up: an entry is refused when one of
 * its values is, and a document when an entry's braces would mislead the scanner that cuts it by
 * braces.
 */
#include <pitstop/ads/server/AdIdDecoder.h>
#include <pitstop/tools/AdConfigEncoder.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pitstop {
namespace {

TEST(AdConfigEncoder, RealIdentifiersSurviveTheRoundTrip)
{
    // The extremes matter here: sixteen nines still fit, while the seventeen nines in the next
    // test are refused.
    const std::vector<std::string> units = {
        "ca-app-pub-3940256099942544/6300978111",
        "ca-app-pub-3940256099942544/1033173712",
        "ca-app-pub-9999999999999999/9999999999",
        "ca-app-pub-1000000000000000/1",
        "ca-app-pub-1234567890123456/9876543210",
    };
    for (const auto& id : units) {
        auto encoded = encode_number_id(id, kAdUnitSeparator);
        ASSERT_TRUE(encoded) << id;
        // Guards against an encoder that returns its input, which a round trip alone might not
        // reveal.
        EXPECT_NE(*encoded, id);
        EXPECT_EQ(decode_number_id(*encoded, kAdUnitSeparator), id);
    }
    const std::string app = "ca-app-pub-3940256099942544~5224354917";
    auto encoded_app = encode_number_id(app, kAppIdSeparator);
    ASSERT_TRUE(encoded_app);
    EXPECT_EQ(decode_number_id(*encoded_app, kAppIdSeparator), app);

    // Characters beyond ASCII take one slot each, as the decoder counts UTF-16 units.
    for (const char* game : { "1234567", "4012345", "0000001", "12", "123", "\u00e912\u20ac" }) {
        auto encoded = encode_unity_id(game);
        ASSERT_TRUE(encoded) << game;
        EXPECT_EQ(decode_unity_id(*encoded), game);
    }
}

TEST(AdConfigEncoder, RefusesWhatCannotComeBack)
{
    struct Case {
        std::string id;
        char separator;
    };
    const std::vector<Case> refused = {
        { "ca-app-pub-3940256099942544/0123", '/' },      // leading zero would be lost
        { "ca-app-pub-99999999999999999/1", '/' },        // too large once multiplied
        { "ca-app-pub-3940256099942544", '/' },           // no second number
        { "ca-app-pub-3940256099942544/1/2", '/' },       // a third piece would be dropped
        { "ca-app-pub-3940256099942544~1", '/' },         // wrong separator
        { "ca-app-pub-", '/' },
        { "ca-app-pub--5/1", '/' },
    };
    for (const auto& c : refused) {
        auto refused = encode_number_id(c.id, c.separator);
        // A refusal must also say why; `error()` is read only when the result is not ok.
        EXPECT_FALSE(refused.ok() || refused.error().empty()) << c.id;
    }
    // One character is too short, whereas the two of "12" pass above.
    EXPECT_FALSE(encode_unity_id("7"));
    EXPECT_FALSE(encode_unity_id("12\U0001F600")); // two units cannot fill one position
    EXPECT_FALSE(encode_unity_id("12\xFF"));
    // The literal is split because a hex escape takes every hex digit after it, and would swallow
    // the digits of the id.
    EXPECT_FALSE(encode_number_id("ca-app-pub\xFF" "3940256099942544/1", '/'));
    // The prefix counts units: a two-byte character is one of its eleven characters.
    const std::string wide = "\u00e7a-app-pub-3940256099942544/6300978111";
    // In bytes this prefix is twelve long, so cutting it by bytes would split it from the number
    // at the wrong place.
    auto encoded = encode_number_id(wide, kAdUnitSeparator);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(decode_number_id(*encoded, kAdUnitSeparator), wide);
}

// The last three values are the first network for static, banner and rewarded ads; the banner has
// no preference.
AdAppConfig sample()
{
    return { "com.example.racer", "1234567", "ca-app-pub-3940256099942544/6300978111",
        "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/5224354917",
        "ca-app-pub-3940256099942544~5224354917", AdNetworkFirst::Unity, std::nullopt, AdNetworkFirst::Admob };
}

TEST(AdConfigEncoder, EntryCarriesTheTwelveMembers)
{
    auto entry = encode_ad_entry(sample());
    ASSERT_TRUE(entry);
    auto json = nlohmann::json::parse(*entry);
    EXPECT_EQ(json.size(), 12u);
    EXPECT_EQ(json["BundleId"], "com.example.racer");
    EXPECT_EQ(json["isStaticAdPeriorityMatters"], true);
    EXPECT_EQ(json["StaticAdPeriority"], "Unity");
    // Without a preference the flag is false, yet the name member is still written, as "Admob".
    EXPECT_EQ(json["isBannerAdPeriorityMatters"], false);
    EXPECT_EQ(json["BannerAdPeriority"], "Admob");
    EXPECT_EQ(json["isRewardedAdPeriorityMatters"], true);
    EXPECT_EQ(json["RewardedAdPeriority"], "Admob");
    EXPECT_EQ(entry->find('\n'), std::string::npos);

    auto bad = sample();
    // The document is cut at braces wherever they stand, so even one inside a string would break
    // the entry.
    bad.bundle_id = "com.{odd}";
    EXPECT_FALSE(encode_ad_entry(bad));
    bad = sample();
    // The leading zero of "01" would be lost, and the error must name the field at fault.
    bad.rewarded_id = "ca-app-pub-1/01";
    auto refused = encode_ad_entry(bad);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("rewarded"), std::string::npos);
}

TEST(AdConfigEncoder, DocumentRefusesEntriesTheScannerWouldBreak)
{
    EXPECT_EQ(make_ad_document({ R"({"a":{"b":1}})" }).error(), "entry 1: member a is not a plain value");
    // An array is refused even without braces: members must be plain values.
    EXPECT_FALSE(make_ad_document({ R"({"a":[1]})" }));
    // Entries are numbered from one; the empty object passes, so the error points at the second.
    EXPECT_EQ(make_ad_document({ "{}", R"({"a":"x}"})" }).error(), "entry 2: member a holds a brace");
    // A brace in a member's name does the same harm as one in its value.
    EXPECT_FALSE(make_ad_document({ R"({"a{":"x"})" }));
    EXPECT_FALSE(make_ad_document({ "[1]" }));
    EXPECT_EQ(make_ad_document({ "not json" }).error(), "entry 1: not a JSON object");
    // Out of alphabetical order on purpose: a default `nlohmann::json` object sorts its keys and
    // would put "a" first.
    auto doc = make_ad_document({ R"({"z":1,"a":2})" });
    ASSERT_TRUE(doc);
    EXPECT_NE(doc->find(R"({"z":1,"a":2})"), std::string::npos) << "members keep their order";
}

}
}
