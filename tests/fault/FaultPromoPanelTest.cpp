// The promoted-games panel under each download fault: a failed or damaged link document leaves every link
// at its scene setting, and a failed or damaged picture leaves its slot with the scene's picture. The panel
// keeps nothing between runs, so the player's stored state and files must simply stay untouched.
#include "platform/RawImage.h"
#include "promo/JsonParsing.h"
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

namespace pitstop::fault {
namespace {

std::string scene_link(int game) { return "https://play.google.com/store/apps/details?id=scene.game" + std::to_string(game); }

std::string links_document(std::string_view damage = {})
{
    return R"({"Gameurl1": "https://play.google.com/store/apps/details?id=server.game1)" + std::string(damage) + R"(",
 "Gameurl2": "https://play.google.com/store/apps/details?id=server.game2",
 "Gameurl3": "https://play.google.com/store/apps/details?id=server.game3",
 "Gameurl4": "https://play.google.com/store/apps/details?id=server.game4"})";
}

PictureRef scene_picture(int slot)
{
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 1;
    picture->rgba = { 9, 9, 9, 255 };
    picture->asset = "scene" + std::to_string(slot);
    return picture;
}

struct Panel {
    Ref<JsonParsing> panel;
    ObjectRef icons;
    std::vector<Ref<RawImage>> slots;
    std::vector<PictureRef> scene_pictures;

    std::vector<std::string> links() const
    {
        return { panel->Game1UrlWithoutInternet, panel->Game2UrlWithoutInternet, panel->Game3UrlWithoutInternet,
            panel->Game4UrlWithoutInternet, panel->Game5UrlWithoutInternet };
    }
};

class FaultPromoPanelBase : public testing::TestWithParam<FaultCase> {
protected:
    // The main menu's panel with three slots showing the scene's pictures, and the scene's five links.
    Panel start(const std::string& links_url, std::vector<std::string> picture_urls)
    {
        auto& engine = world.engine();
        Panel p;
        auto& icons = engine.create_object("IconObject");
        p.icons = &icons;
        for (int i = 0; i < 3; ++i) {
            auto& slot = engine.create_object("Game" + std::to_string(i + 1), &icons).add_component<RawImage>();
            slot.texture = scene_picture(i);
            p.slots.push_back(&slot);
            p.scene_pictures.push_back(slot.texture);
        }
        icons.set_active(false);
        auto& panel = engine.create_object("Panel").add_component<JsonParsing>();
        panel.ServerUrlForLinks = links_url;
        panel.Game1UrlWithoutInternet = scene_link(1);
        panel.Game2UrlWithoutInternet = scene_link(2);
        panel.Game3UrlWithoutInternet = scene_link(3);
        panel.Game4UrlWithoutInternet = scene_link(4);
        panel.Game5UrlWithoutInternet = scene_link(5);
        panel.GameImagesURLs = std::move(picture_urls);
        panel.GameImageArray = p.slots;
        panel.IconObject = &icons;
        p.panel = &panel;
        return p;
    }

    const std::vector<std::string> kSceneLinks { scene_link(1), scene_link(2), scene_link(3), scene_link(4), scene_link(5) };
    FaultWorld world;
};

class FaultPromoLinks : public FaultPromoPanelBase {};

TEST_P(FaultPromoLinks, FailedLinkDocumentKeepsTheSceneLinks)
{
    const auto& c = GetParam();
    world.seed_player_state();
    const auto stored = world.stored();
    const auto files = world.folder();
    world.mark();

    world.server.serve("/links.json", fault_route(c, links_document(), links_document("\xff")));
    auto p = start(fault_url(world, c, "/links.json"), {});
    auto failed = [&] {
        return c.error.empty() ? world.line_starting("Link document rejected: ") != nullptr : world.logged_error(c.error);
    };
    ASSERT_TRUE(world.run_until(failed, kPlatformTimeout + kMargin)) << world.lines_since_mark();
    world.run_for(0.2);
    EXPECT_EQ(world.http().in_flight(), 0u);

    EXPECT_EQ(world.count("File Read Successfully from server"), c.error.empty() ? 1 : 0);
    EXPECT_EQ(world.line_starting("Url1 from server is"), nullptr);
    EXPECT_EQ(p.links(), kSceneLinks);
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.folder(), files);

    // The menu still shows the panel and opens the scene's link of the visible game.
    p.panel->showIcons();
    EXPECT_TRUE(p.icons->active_self());
    p.panel->ShowGame();
    ASSERT_FALSE(world.opener.opened.empty());
    EXPECT_EQ(world.opener.opened.back(), scene_link(1));
}

INSTANTIATE_TEST_SUITE_P(, FaultPromoLinks, testing::ValuesIn(document_faults()), case_name);

class FaultPromoPictures : public FaultPromoPanelBase {};

TEST_P(FaultPromoPictures, FailedPicturesKeepTheSlotsPictures)
{
    const auto& c = GetParam();
    world.seed_player_state();
    const auto stored = world.stored();
    const auto files = world.folder();
    world.mark();

    world.server.serve("/links.json", SimRoute { .body = links_document() });
    const std::string cyan = png(0, 255, 255);
    world.server.serve("/pictures/1.png", fault_route(c, png(0, 0, 255), garbage_bytes()));
    world.server.serve("/pictures/2.png", fault_route(c, cyan, cut_png(cyan)));
    // Two addresses for three slots: the third slot is never fetched for.
    auto p = start(world.url("/links.json"),
        { fault_url(world, c, "/pictures/1.png"), fault_url(world, c, "/pictures/2.png") });
    ASSERT_TRUE(world.run_until([&] { return world.count("Download failed") == 2; }, 2 * kPlatformTimeout + kMargin))
        << world.lines_since_mark();
    world.run_for(0.2);
    EXPECT_EQ(world.http().in_flight(), 0u);

    EXPECT_EQ(world.count("Download image process"), 2);
    EXPECT_EQ(world.count("Download Succeed"), 0);
    for (std::size_t i = 0; i < p.slots.size(); ++i)
        EXPECT_EQ(p.slots[i]->texture, p.scene_pictures[i]) << "slot " << i;
    // The link document was not held up by the pictures.
    EXPECT_EQ(p.panel->Game1UrlWithoutInternet, "https://play.google.com/store/apps/details?id=server.game1");
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.folder(), files);
}

INSTANTIATE_TEST_SUITE_P(, FaultPromoPictures, testing::ValuesIn(picture_faults()), case_name);

}
}
