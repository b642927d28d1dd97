// The promoted-games panel under each download fault: a failed or damaged link document leaves every link
// at its scene setting, and a failed or damaged picture leaves its slot with the scene's picture. The panel
// keeps nothing between runs, so the player's stored state and files must simply stay untouched.
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultScenes.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

namespace pitstop::fault {
namespace {

class FaultPromoPanelBase : public testing::TestWithParam<FaultCase> {
protected:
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
    auto p = place_panel(world, fault_url(world, c, "/links.json"), {});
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
    auto p = place_panel(world, world.url("/links.json"),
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
