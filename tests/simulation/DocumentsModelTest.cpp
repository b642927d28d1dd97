// The documents model on the bundled game: served documents with odd values end as the rules say, and the
// model agrees with the game on each (no finding, and the stored value the rules give); a store changed as
// a faulty game would change it is found.

#include <pitstop/scenario/Scenario.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/RuleModel.h>
#include <pitstop/simulation/Simulation.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <string>

namespace {

using namespace pitstop;

// This app's entry, with `change` appended (a member named twice: the last one counts).
std::string entry(const std::string& change = {}, const std::string& bundle = "com.example.racer")
{
    // The change goes in just before the closing brace, so it must begin with a comma, as in
    // ,"StaticAdPeriority":3. The earlier member stays in the text, which is why a change
    // overrides it without editing the rest.
    return "{\"BundleId\":\"" + bundle + "\""
        ",\"isStaticAdPeriorityMatters\":true,\"StaticAdPeriority\":\"Unity\",\"isBannerAdPeriorityMatters\":false,"
          "\"BannerAdPeriority\":\"Admob\",\"isRewardedAdPeriorityMatters\":false,\"RewardedAdPeriority\":\"Admob\","
          "\"UnityAdIds\":\"303410521634741852965\",\"AdmobBannerAdIds\":\"ca-app-pub-2415376989264779472/3940249798964433\","
          "\"AdmobInsterstitialAdIds\":\"ca-app-pub-2415376989264779472/3940255066768832\","
          "\"AdmobRewardedAdIds\":\"ca-app-pub-2415376989264779472/3940250875587627\","
          "\"AdmobAppId\":\"ca-app-pub-2415376989264779472~3940252752430831\"" + change + "}";
}

// Several entries are passed as one string, already joined by commas.
std::string wrapped(const std::string& entries) { return "{\"apps\":[" + entries + "]}"; }

// A served configuration and the one stored key that tells how it ended. Where nothing may be
// stored the cases look at BundleId, which an accepted entry would have written.
struct DocumentCase {
    const char* name;
    std::string body;
    const char* key;   // the key to look at afterwards
    const char* value; // what the rules leave there; nullptr: nothing stored
};

class Documents : public testing::TestWithParam<DocumentCase> {};

// Plays one document from serving to three seconds after the scene loads. The serve line has to
// come before the load, or the start-up download would not find the body. It returns the session
// so that the call can stand inside expect_no_finding, and so uses EXPECT: ASSERT needs a function
// returning void.
ScenarioSession& start(ScenarioSession& session, const std::string& path, const std::string& body)
{
    session.set_base(PITSTOP_SOURCE_DIR "/game");
    session.check_invariants();
    // The elements are spelled as std::string because the braced list needs one type and the serve
    // line is already a string.
    for (std::string line : { std::string("game ."), "serve " + path + " text " + scenario_word(body),
             std::string("load StartUp"), std::string("wait 3") })
        EXPECT_TRUE(session.execute(line)) << line;
    return session;
}

// The name and evidence are read only when the expectation fails, which is when there is a
// violation to read them from.
void expect_no_finding(ScenarioSession& session)
{
    const auto& found = session.invariants()->violation();
    EXPECT_FALSE(found) << found->name << ": " << found->evidence;
}

TEST_P(Documents, EndAsTheRulesSay)
{
    const auto& c = GetParam();
    ScenarioSession session;
    expect_no_finding(start(session, "/docs/adconfig.json", c.body));
    auto stored = session.simulation().prefs().get(c.key);
    // A null value means the key must be absent. An empty stored text would not pass here.
    if (!c.value) {
        EXPECT_FALSE(stored);
        return;
    }
    // Stops the test when nothing is stored, since the value is dereferenced next.
    ASSERT_TRUE(stored);
    // Flags are kept as integers and texts as strings, so a number is turned into text before
    // comparing: the flag true is stored as 1 and matches "1".
    if (const auto* n = std::get_if<std::int32_t>(&*stored))
        EXPECT_EQ(std::to_string(*n), c.value);
    else
        EXPECT_EQ(std::get<std::string>(*stored), c.value);
}

// A null flag drops only its own entry, while a value of the wrong kind rejects the whole
// document, even from another app's entry. In TheLastStoredEntryStands the three entries give
// Unity, Admob and one with a null UnityAdIds; the third is not stored, so Admob from the second
// remains.
INSTANTIATE_TEST_SUITE_P(OddValues, Documents, testing::Values(
    DocumentCase { "Usual", wrapped(entry()), "isStaticAdPeriorityMatters", "1" },
    DocumentCase { "NullFlagLeavesTheEntryUnstored", wrapped(entry(",\"isStaticAdPeriorityMatters\":null")), "BundleId", nullptr },
    DocumentCase { "NumberAsTextIsText", wrapped(entry(",\"StaticAdPeriority\":\"3\"")), "StaticAdPeriority", "3" },
    DocumentCase { "NumberWhereTextBelongsRejectsAll", wrapped(entry(",\"StaticAdPeriority\":3")), "BundleId", nullptr },
    DocumentCase { "HugeNumberRejectsAll", wrapped(entry(",\"BannerAdPeriority\":1e30")), "BundleId", nullptr },
    DocumentCase { "TextWhereAFlagBelongsRejectsAll", wrapped(entry(",\"isRewardedAdPeriorityMatters\":\"true\"")), "BundleId", nullptr },
    DocumentCase { "ExtraMembersAreIgnored", wrapped(entry(",\"Extra\":[1,2],\"More\":-1")), "StaticAdPeriority", "Unity" },
    DocumentCase { "NonAsciiTextIsStoredAsSent", wrapped(entry(",\"StaticAdPeriority\":\"Ünïty 🚗\"")), "StaticAdPeriority", "Ünïty 🚗" },
    DocumentCase { "AnotherAppsWrongKindRejectsAll",
        wrapped(entry(",\"isStaticAdPeriorityMatters\":7", "com.tarnwick.other") + "," + entry()), "BundleId", nullptr },
    DocumentCase { "TheLastStoredEntryStands",
        wrapped(entry() + "," + entry(",\"StaticAdPeriority\":\"Admob\"") + "," + entry(",\"UnityAdIds\":null")),
        "StaticAdPeriority", "Admob" }),
    [](const auto& info) { return std::string(info.param.name); });

// The document leaves Unity in the store, then the test writes Admob straight into it. The check
// before the write proves that the finding comes from the write and not from the download.
TEST(DocumentsModel, FindsAConfigurationKeyNoDownloadWrote)
{
    ScenarioSession session;
    start(session, "/docs/adconfig.json", wrapped(entry()));
    ASSERT_FALSE(session.invariants()->violation());
    ASSERT_TRUE(session.simulation().prefs().set_string("StaticAdPeriority", "Admob")); // as a slipping game would
    (void)session.execute("frames 1");
    // Read after one more frame, which gives the invariants a chance to look at the changed store.
    const auto& found = session.invariants()->violation();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "documents");
    EXPECT_NE(found->evidence.find("StaticAdPeriority holds \"Admob\" (nothing but a configuration download writes it); "
                  "the rules make it \"Unity\""),
        std::string::npos) << found->evidence;
}

// A version sent as the text " 6 ", spaces included, and a null title are both accepted, and the
// cached file must equal the served body character for character.
TEST(DocumentsModel, TakesADescriptorWhoseVersionIsText)
{
    ScenarioSession session;
    const std::string body = "{\"Version\":\" 6 \",\"AppsList-Android\":[{\"AppTitle\":null,\"IconUrl\":\"x\",\"Id\":\"a\",\"Rating\":5}]}";
    session.set_base(PITSTOP_SOURCE_DIR "/game");
    session.check_invariants();
    for (std::string line : { std::string("game ."), "serve /promo/descriptor.json text " + scenario_word(body),
             std::string("load StartUp"), std::string("wait 2") })
        ASSERT_TRUE(session.execute(line)) << line;
    expect_no_finding(session);
    EXPECT_EQ(session.simulation().files().read_text("Tarnwick_SelfCrossPromo.json"), body);
}

// A house document and the link it must leave on the button. An empty link is an expected value
// here, both for a null member and for a refused document.
struct HouseCase {
    const char* name;
    std::string body;
    const char* link; // the install button's link the rules give
};

class HouseDocuments : public testing::TestWithParam<HouseCase> {};

TEST_P(HouseDocuments, ChooseTheLinkAsTheRulesSay)
{
    const auto& c = GetParam();
    ScenarioSession session;
    expect_no_finding(start(session, "/promo/house.json", c.body));
    // The link passes through scenario_word because it becomes part of a command line and may be
    // empty or hold non-ASCII letters.
    EXPECT_TRUE(session.execute(std::string("expect field Canvas/HousePromo#ChartboostManager.GameURL ") + scenario_word(c.link)));
}

// The document's bundle id is compared with this app's, com.example.racer, exactly: a match takes
// Gameurl2, anything else Gameurl1. Capital letters therefore give the first link. A number in
// Gameurl1 refuses the document as a whole and the link stays empty.
INSTANTIATE_TEST_SUITE_P(OddValues, HouseDocuments, testing::Values(
    HouseCase { "AnotherAppPromotesTheFirst", R"({"FirstGameBundleID":"com.tarnwick.a","Gameurl1":"one","Gameurl2":"two"})", "one" },
    HouseCase { "ThisAppPromotesTheSecond", R"({"FirstGameBundleID":"com.example.racer","Gameurl1":"one","Gameurl2":null})", "" },
    HouseCase { "LetterCaseIsAnotherApp", R"({"FirstGameBundleID":"COM.EXAMPLE.RACER","Gameurl1":"ünï","Extra":3})", "ünï" },
    HouseCase { "ANumberRefusesTheDocument", R"({"FirstGameBundleID":"com.tarnwick.a","Gameurl1":1e30,"Gameurl2":"two"})", "" }),
    [](const auto& info) { return std::string(info.param.name); });

struct LinksCase {
    const char* name;
    std::string body;
    // Index 0 is game 1, so the last element is the link of game 5.
    std::array<const char*, 5> links; // the panel's links the rules leave
};

class LinkDocuments : public testing::TestWithParam<LinksCase> {};

TEST_P(LinkDocuments, SetThePanelsLinksAsTheRulesSay)
{
    const auto& c = GetParam();
    ScenarioSession session;
    expect_no_finding(start(session, "/promo/links.json", c.body));
    // The field names count from 1, so links[0] is checked against Game1UrlWithoutInternet and
    // links[4] against Game5UrlWithoutInternet.
    for (std::size_t n = 0; n < c.links.size(); ++n)
        EXPECT_TRUE(session.execute("expect field Canvas/PromotedGames#JsonParsing.Game" + std::to_string(n + 1)
            + "UrlWithoutInternet " + scenario_word(c.links[n])))
            << "game " << n + 1;
}

// The scene's links, which a refused document leaves, and game 5's, which every document leaves.
constexpr const char* scene1 = "https://play.google.com/store/apps/details?id=com.tarnwick.harbourrally";
constexpr const char* scene2 = "https://play.google.com/store/apps/details?id=com.tarnwick.dunedrift";
constexpr const char* scene3 = "https://play.google.com/store/apps/details?id=com.tarnwick.nightcourier";
constexpr const char* scene4 = "https://play.google.com/store/apps/details?id=com.tarnwick.towtruck";
// In the scene games 4 and 5 share a link. After a document sets game 4 to "d" they differ, which
// shows that game 5 was left alone.
constexpr const char* scene5 = scene4;

// An accepted document sets all of the first four links, so a missing or null member empties its
// link instead of keeping the scene's. Member names are case-sensitive: "gameurl1":"x" is ignored
// and game 1 ends empty. A refused document changes nothing: with Gameurl3 at 3.5, the valid "a"
// for game 1 is not used either.
INSTANTIATE_TEST_SUITE_P(OddValues, LinkDocuments, testing::Values(
    LinksCase { "FourLinksReplaceTheFirstFour", R"({"Gameurl1":"a","Gameurl2":"b","Gameurl3":"c","Gameurl4":"d"})",
        { "a", "b", "c", "d", scene5 } },
    LinksCase { "MissingAndNullLinksBecomeEmpty", R"({"Gameurl1":"ünï 🚗","Gameurl2":null})", { "ünï 🚗", "", "", "", scene5 } },
    LinksCase { "UnknownMembersAreIgnored", R"({"Gameurl5":"e","gameurl1":"x","Gameurl4":"d","More":[1]})",
        { "", "", "", "d", scene5 } },
    LinksCase { "ANumberRefusesTheDocument", R"({"Gameurl1":"a","Gameurl3":3.5})", { scene1, scene2, scene3, scene4, scene5 } },
    LinksCase { "AFlagRefusesTheDocument", R"({"Gameurl2":true})", { scene1, scene2, scene3, scene4, scene5 } },
    LinksCase { "NotAnObjectIsRefused", R"(["Gameurl1","a"])", { scene1, scene2, scene3, scene4, scene5 } },
    LinksCase { "TextThatDoesNotParseIsRefused", R"({"Gameurl1":"a",)", { scene1, scene2, scene3, scene4, scene5 } }),
    [](const auto& info) { return std::string(info.param.name); });

// The 503 answer still carries the real file as its body, so the status alone must keep the links
// from changing. Game 1 is asked for by name; for the others the test relies on the model having
// no finding.
TEST(DocumentsModel, AFailedLinkDownloadKeepsEveryLink)
{
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/game");
    session.check_invariants();
    for (const char* line : { "game .", "serve /promo/links.json status 503 file promo/links.json", "load StartUp", "wait 3",
             "expect field Canvas/PromotedGames#JsonParsing.Game1UrlWithoutInternet "
             "\"https://play.google.com/store/apps/details?id=com.tarnwick.harbourrally\"" })
        ASSERT_TRUE(session.execute(line)) << line;
    expect_no_finding(session);
}

// Sets a text field of the first placed component of `type`, as a faulty game would.
void set_text_field(Engine& engine, std::string_view type, std::string_view field, const std::string& text)
{
    // The least context that setting a field accepts. Objects, pictures and clips resolve to
    // nothing and text is not expanded, so it suits plain text fields only.
    struct Plain : LoadContext {
        GameObject* find_object(std::string_view) override { return nullptr; }
        PictureRef picture(std::string_view) override { return {}; }
        AudioClipRef clip(std::string_view) override { return {}; }
        std::string expand(std::string_view t) override { return std::string(t); }
    } context;
    // Turns true at the first successful set and keeps the visit from changing later components of
    // the same type. If it is still false at the end, no live component took the value and the
    // assertion below reports it.
    bool done = false;
    // The field lookup is dereferenced without a check, so callers must name a field that the type
    // has.
    engine.visit_placed([&](GameObject& o) {
        for (auto& c : o.components())
            if (!done && !c->removed() && c->type_name() == type)
                done = bool(c->type().field(field)->set(*c, Json(text), context));
    });
    ASSERT_TRUE(done);
}

// Waits for the log line of the link document instead of a fixed time, because the change has to
// come after the document was dealt with. The document gives game 4 the link "d" and says nothing
// of game 5.
TEST(DocumentsModel, FindsALinkTheDocumentDidNotGive)
{
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/game");
    session.check_invariants();
    for (std::string line : { std::string("game ."),
             "serve /promo/links.json text " + scenario_word(R"({"Gameurl1":"a","Gameurl4":"d"})"),
             std::string("load StartUp"), std::string("until log \"File Read Successfully from server\"") })
        ASSERT_TRUE(session.execute(line)) << line;
    // No violation may stand before the field is changed, or the finding below could belong to
    // something earlier.
    ASSERT_FALSE(session.invariants()->violation());
    // Game 5 given game 4's link once the document was dealt with, as a game that copied one link too many.
    set_text_field(session.simulation().engine(), "JsonParsing", "Game5UrlWithoutInternet", "d");
    (void)session.execute("frames 2");
    const auto& found = session.invariants()->violation();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "documents");
    EXPECT_NE(found->evidence.find("Game5UrlWithoutInternet holds \"d\" after the link document"), std::string::npos)
        << found->evidence;
}

// Both bodies carry version 2 and differ only in Note, so the file's final text tells which
// download wrote it.
TEST(DocumentsModel, LearnsTheCacheAsTheDownloadFindsIt)
{
    // A cached file deleted between runs: the next download is a first one again, whatever its version.
    ScenarioSession session;
    // The first run caches the version 2 body. The delete then comes after the restart and before
    // the scene loads again, so the second download meets no cached file.
    start(session, "/promo/descriptor.json", "{\"Version\":2}");
    for (const char* line : { "restart", "file delete Tarnwick_SelfCrossPromo.json",
             "serve /promo/descriptor.json text \"{\\\"Version\\\":2,\\\"Note\\\":1}\"", "load StartUp", "wait 3" })
        ASSERT_TRUE(session.execute(line)) << line;
    expect_no_finding(session);
    EXPECT_EQ(session.simulation().files().read_text("Tarnwick_SelfCrossPromo.json"), "{\"Version\":2,\"Note\":1}");
}

}
