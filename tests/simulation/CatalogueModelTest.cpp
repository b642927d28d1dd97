// The catalogue model on the bundled game: descriptors and icons with odd values fill as the rules say and
// the model agrees with the game on each; a catalogue changed as a faulty game would change it is found.

#include <pitstop/scenario/Scenario.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/RuleModel.h>
#include <pitstop/simulation/Simulation.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/promo/SelfCrossPromotionHandler.h>
#include <pitstop/services/DataFolder.h>
#include <pitstop/services/Services.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

// The main menu, with the catalogue filled from `body` served as the descriptor and the icons as the game's
// server has them, unless `more` serves them otherwise.
// The line that serves `body` as the descriptor, its icon addresses on the session's server.
std::string serve_descriptor(ScenarioSession& session, std::string body)
{
    const std::string server = "${server}";
    for (auto at = body.find(server); at != std::string::npos; at = body.find(server, at))
        body.replace(at, server.size(), session.simulation().server().base_url());
    return "serve /promo/descriptor.json text " + scenario_word(body);
}

void start(ScenarioSession& session, const std::string& body, std::vector<std::string> more = {})
{
    session.set_base(PITSTOP_SOURCE_DIR "/game");
    session.check_invariants();
    ASSERT_TRUE(session.execute("game ."));
    std::vector<std::string> lines { serve_descriptor(session, body), "serve /promo/icon0.png file promo/icon0.png",
        "serve /promo/icon1.png file promo/icon1.png", "serve /promo/icon2.png file promo/icon2.png" };
    lines.insert(lines.end(), more.begin(), more.end());
    lines.insert(lines.end(), { "load StartUp", "wait 3" });
    for (const auto& line : lines)
        ASSERT_TRUE(session.execute(line)) << line;
}

void expect_no_finding(ScenarioSession& session)
{
    const auto& found = session.invariants()->violation();
    EXPECT_FALSE(found) << found->name << ": " << found->evidence;
}

void expect_finding(ScenarioSession& session, const std::string& evidence)
{
    const auto& found = session.invariants()->violation();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "catalogue");
    EXPECT_NE(found->evidence.find(evidence), std::string::npos) << found->evidence;
}

SelfCrossPromotionHandler& handler(ScenarioSession& session)
{
    SelfCrossPromotionHandler* found = nullptr;
    session.simulation().engine().visit_placed([&](GameObject& o) {
        if (auto* h = o.get_component<SelfCrossPromotionHandler>(); h && !found)
            found = h;
    });
    EXPECT_TRUE(found);
    return *found;
}

Image& picture(ScenarioSession& session)
{
    auto* image = session.simulation().engine().find("Canvas/CrossPromo/Icon")->get_component<Image>();
    EXPECT_TRUE(image);
    return *image;
}

std::string app(const char* id, const char* icon = "${server}/promo/icon0.png")
{
    return std::string(R"({"AppTitle":"A","IconUrl":")") + icon + R"(","Id":")" + id + "\"}";
}

std::string listing(const std::vector<std::string>& apps, int version = 1)
{
    std::string list;
    for (const auto& a : apps)
        list += (list.empty() ? "" : ",") + a;
    return "{\"Version\":" + std::to_string(version) + ",\"AppsList-Android\":[" + list + "]}";
}

enum class Shows { Nothing, Disabled, Icon };

struct FillCase {
    const char* name;
    std::string body;
    std::vector<std::string> serve;    // how the icons are served, when not as usual
    std::vector<std::int64_t> indices; // the indices the rules may draw; empty: no app is chosen
    const char* id;                    // the chosen app's package id the rules give
    Shows picture;                     // what the picture shows when an app was chosen
};

class CatalogueFills : public testing::TestWithParam<FillCase> {};

TEST_P(CatalogueFills, ShowWhatTheRulesChoose)
{
    const auto& c = GetParam();
    ScenarioSession session;
    start(session, c.body, c.serve);
    expect_no_finding(session);
    auto& h = handler(session);
    if (c.indices.empty())
        EXPECT_EQ(h.randomNumberofApps, -1);
    else
        EXPECT_NE(std::find(c.indices.begin(), c.indices.end(), h.randomNumberofApps), c.indices.end()) << h.randomNumberofApps;
    EXPECT_EQ(h.id, c.id);
    if (c.indices.empty())
        return;
    auto& image = picture(session);
    EXPECT_EQ(image.enabled(), c.picture != Shows::Disabled);
    if (c.picture == Shows::Icon) {
        ASSERT_TRUE(image.sprite);
        EXPECT_EQ(image.sprite->width, 16);
    } else if (c.picture == Shows::Nothing) {
        EXPECT_FALSE(image.sprite);
    }
}

INSTANTIATE_TEST_SUITE_P(OddValues, CatalogueFills, testing::Values(
    FillCase { "TheOnlyAppIsChosen", listing({ app("com.tarnwick.a") }), {}, { 0 }, "com.tarnwick.a", Shows::Icon },
    FillCase { "ThisAppItselfIsChosenWithoutItsIcon",
        R"({"Version":"2","AppsList-Android":[{"IconUrl":"${server}/promo/icon1.png","Id":"com.example.racer","More":1}]})", {},
        { 0 }, "com.example.racer", Shows::Disabled },
    FillCase { "EveryListedAppHasTheSameId",
        R"({"AppsList-Android":[{"Id":"ünï"},{"Id":"ünï","AppTitle":null},{"Id":"ünï"}],"AppsList-iOS":[{"Id":"ios"}]})", {},
        { 0, 1, 2 }, "ünï", Shows::Nothing },
    FillCase { "AnIconThatFailsShowsNothing", listing({ app("com.tarnwick.a") }),
        { "serve /promo/icon0.png status 404 file promo/icon0.png" }, { 0 }, "com.tarnwick.a", Shows::Nothing },
    FillCase { "AnIconThatIsNoPictureShowsNothing", listing({ app("com.tarnwick.a") }),
        { "serve /promo/icon0.png text \"not a picture\"" }, { 0 }, "com.tarnwick.a", Shows::Nothing },
    FillCase { "OnlyTheIosListChoosesNone", R"({"Version":3,"AppsList-iOS":[{"Id":"com.tarnwick.a"}]})", {}, {}, "", Shows::Nothing },
    FillCase { "AnEmptyListChoosesNone", R"({"Version":3,"AppsList-Android":[]})", {}, {}, "", Shows::Nothing }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogueModel, APressOpensTheChosenAppsPageAfterANewerDescriptor)
{
    // The cache filled first, then replaced by a newer, shorter list: its icons downloaded again, the surplus
    // deleted, and the buttons bound to the new choice only.
    ScenarioSession session;
    start(session, listing({ app("com.tarnwick.a"), app("com.tarnwick.b", "${server}/promo/icon1.png"),
                       app("com.tarnwick.c", "${server}/promo/icon2.png") }, 3));
    for (std::string line : { std::string("restart"),
             serve_descriptor(session, listing({ app("com.tarnwick.d", "${server}/promo/icon2.png") }, 4)),
             std::string("load StartUp"), std::string("wait 3"), std::string("expect file SelfCrossPromo_2.png absent"),
             std::string("press Canvas/CrossPromo/Play"), std::string("press Canvas/CrossPromo/Ok"),
             std::string("expect opened https://play.google.com/store/apps/details?id=com.tarnwick.d") })
        ASSERT_TRUE(session.execute(line)) << line;
    expect_no_finding(session);
}

TEST(CatalogueModel, FindsAChoiceTheDescriptorDoesNotList)
{
    ScenarioSession session;
    start(session, listing({ app("com.tarnwick.a"), app("com.tarnwick.b") }));
    ASSERT_FALSE(session.invariants()->violation());
    // The id of one app shown with the index of another, as a game that took the id before the draw.
    auto& h = handler(session);
    h.id = h.randomNumberofApps == 0 ? "com.tarnwick.b" : "com.tarnwick.a";
    (void)session.execute("frames 1");
    expect_finding(session, "the catalogue shows app");
}

TEST(CatalogueModel, FindsThisAppsOwnIconShown)
{
    ScenarioSession session;
    start(session, listing({ app("com.example.racer"), app("com.example.racer") }));
    ASSERT_FALSE(session.invariants()->violation());
    auto& h = handler(session);
    picture(session).set_enabled(true);
    h.randomNumberofApps = 1 - h.randomNumberofApps; // a fill again, as a game that forgot its own id
    (void)session.execute("frames 1");
    expect_finding(session, "the catalogue's picture is enabled after a fill that chose app");
}

TEST(CatalogueModel, FindsAPressThatOpensAnEarlierAppsPage)
{
    // Both apps share an icon, so only the buttons tell the fills apart.
    ScenarioSession session;
    start(session, listing({ app("com.tarnwick.a"), app("com.tarnwick.b") }));
    auto& h = handler(session);
    h.randomNumberofApps = 1 - h.randomNumberofApps;
    h.id = h.randomNumberofApps == 0 ? "com.tarnwick.a" : "com.tarnwick.b";
    ASSERT_TRUE(session.execute("frames 1"));
    ASSERT_FALSE(session.invariants()->violation());
    (void)session.execute("press Canvas/CrossPromo/Play");
    (void)session.execute("frames 1");
    expect_finding(session, "a press of Canvas/CrossPromo/Play opened the store page of");
}

TEST(CatalogueModel, FindsAnIconWrittenWithoutItsDownload)
{
    ScenarioSession session;
    start(session, listing({ app("com.tarnwick.a") }));
    ASSERT_FALSE(session.invariants()->violation());
    const std::string bytes = "\x89PNG";
    (void)session.simulation().engine().services().files->write_text("SelfCrossPromo_0.png", bytes);
    (void)session.execute("frames 1");
    expect_finding(session, "SelfCrossPromo_0.png was written with no icon download before it");
}

}
