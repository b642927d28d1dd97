// The app quits while every download hangs: the four documents are in flight when the player leaves. The
// quit drops the transfers, reports no failure, and so leaves the stored configuration and the cache
// exactly as the earlier run left them; the next run, with the server healthy again, fetches everything.
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultScenes.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

#include <tuple>

namespace pitstop::fault {
namespace {

TEST(FaultAppQuit, QuitDuringHungDownloadsLosesNothing)
{
    FaultWorld world;
    const std::string red = png(255, 0, 0), green = png(0, 255, 0), violet = png(128, 0, 255);
    auto healthy = [&] {
        world.server.serve("/ads.json", SimRoute { .body = kStoredAdDocument });
        world.server.serve("/promo/v1.json",
            SimRoute { .body = descriptor(1, world.url("/icons/alpha.png"), world.url("/icons/bravo.png")) });
        world.server.serve("/icons/alpha.png", SimRoute { .body = red });
        world.server.serve("/icons/bravo.png", SimRoute { .body = green });
        world.server.serve("/links.json", SimRoute { .body = links_document() });
        world.server.serve("/pictures/1.png", SimRoute { .body = violet });
        world.server.serve("/house.json", SimRoute { .body = house_document() });
        world.server.serve("/house/first.png", SimRoute { .body = violet });
    };
    auto place_all = [&] {
        auto ads = place_ad_dispatcher(world, world.url("/ads.json"));
        auto catalogue = place_catalogue(world, world.url("/promo/v1.json"));
        auto panel = place_panel(world, world.url("/links.json"), { world.url("/pictures/1.png") });
        auto house = place_house(world, world.url("/house.json"), world.url("/house/first.png"));
        return std::tuple { ads, catalogue, panel, house };
    };
    auto all_done = [&](const auto& scenes) {
        const auto& [ads, catalogue, panel, house] = scenes;
        return ads.ended() && catalogue.filled() && house.screen->active_self()
            && panel.slots[0]->texture != panel.scene_pictures[0]
            && panel.panel->Game1UrlWithoutInternet != scene_link(1);
    };

    world.seed_player_state();
    healthy();
    auto first = place_all();
    ASSERT_TRUE(world.run_until([&] { return all_done(first); }, kPlatformTimeout)) << world.lines_since_mark();
    const auto stored = world.stored();
    const auto files = world.folder();
    world.restart();
    world.mark();

    for (const char* path : { "/ads.json", "/promo/v1.json", "/links.json", "/pictures/1.png", "/house.json" })
        world.server.serve(path, SimRoute { .kind = SimRoute::Kind::Hang });
    auto hung = place_all();
    world.run_for(0.3);
    // The catalogue filled from its cache at once; its refresh, the ad configuration, the links, the
    // panel's picture and the house document are all waiting.
    ASSERT_EQ(world.http().in_flight(), 5u) << world.lines_since_mark();
    world.restart();
    EXPECT_EQ(world.http().in_flight(), 0u);
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.folder(), files);
    EXPECT_EQ(world.errors(), 0) << world.lines_since_mark();

    world.mark();
    healthy();
    auto next = place_all();
    EXPECT_TRUE(world.run_until([&] { return all_done(next); }, kPlatformTimeout)) << world.lines_since_mark();
    EXPECT_EQ(world.errors(), 0) << world.lines_since_mark();
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.folder(), files);
}

}
}
