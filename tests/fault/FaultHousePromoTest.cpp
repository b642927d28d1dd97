// The house promotion under each download fault. A failed or damaged promotion document chooses no game,
// fetches no picture and shows nothing. A failed or damaged picture shows nothing either; the download is
// tried again after a pause, so the promotion appears once the picture can be had.
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultScenes.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

namespace pitstop::fault {
namespace {

// GoogleTest constructs the fixture anew for each row, so every fault starts with its own
// FaultWorld.
class FaultHouseBase : public testing::TestWithParam<FaultCase> {
protected:
    void seed()
    {
        world.seed_player_state();
        stored = world.stored();
        files = world.folder();
        // The snapshots are taken after seeding and before the scene is placed, so the closing
        // comparisons show whatever the promotion itself changed. Marking last leaves the lines
        // logged by seeding behind the mark.
        world.mark();
    }

    FaultWorld world;
    StoredValues stored;
    FolderFiles files;
};

class FaultHousePromo : public FaultHouseBase {};

TEST_P(FaultHousePromo, FailedDocumentShowsNothing)
{
    const auto& c = GetParam();
    seed();
    world.server.serve("/house.json", fault_route(c, house_document(), house_document("\xc0\xaf")));
    // Both pictures are served healthy, so a request for either would succeed; the zero count
    // below then means that none was attempted.
    world.server.serve("/house/first.png", SimRoute { .body = png(255, 0, 255) });
    world.server.serve("/house/second.png", SimRoute { .body = png(0, 128, 0) });
    auto h = place_house(world, fault_url(world, c, "/house.json"), world.url("/house/first.png"));

    // A damaged document arrives as a successful transfer and its row has no error text, so the
    // rejection line is the sign to wait for instead.
    auto failed = [&] {
        return c.error.empty() ? world.line_starting("Promotion document rejected: ") != nullptr
                               : world.logged_error(c.error);
    };
    ASSERT_TRUE(world.run_until(failed, kPlatformTimeout + kMargin)) << world.lines_since_mark();
    // Runs on past the failure so that a late picture request or a screen that opens afterwards is
    // still caught by the checks below.
    world.run_for(0.3);
    EXPECT_EQ(world.http().in_flight(), 0u);

    EXPECT_EQ(world.server.requests("/house/first.png") + world.server.requests("/house/second.png"), 0);
    EXPECT_EQ(world.count("Download image process"), 0);
    EXPECT_FALSE(h.screen->active_self());
    EXPECT_FALSE(h.manager->isImageDownloaded);
    EXPECT_EQ(h.manager->GameURL, "");
    EXPECT_EQ(h.image->texture, h.scene_picture);
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.folder(), files);
}

INSTANTIATE_TEST_SUITE_P(, FaultHousePromo, testing::ValuesIn(document_faults()), case_name);

class FaultHousePicture : public FaultHouseBase {};

TEST_P(FaultHousePicture, FailedPictureShowsNothingUntilItArrives)
{
    const auto& c = GetParam();
    seed();
    world.server.serve("/house.json", SimRoute { .body = house_document() });
    const std::string good = png(255, 0, 255);
    // The damaged body is the first half of the same picture, delivered as a complete response.
    // Unlike the Truncated row, the transfer succeeds and the failure comes from decoding.
    world.server.serve("/house/first.png", fault_route(c, good, cut_png(good)));
    auto h = place_house(world, world.url("/house.json"), fault_url(world, c, "/house/first.png"));

    // The same line is awaited for every row, whether the transfer or the decoding failed, so the
    // row's error text is not needed here.
    ASSERT_TRUE(world.run_until([&] { return world.logged("Download failed"); }, kPlatformTimeout + kMargin))
        << world.lines_since_mark();
    EXPECT_EQ(world.http().in_flight(), 0u);
    EXPECT_EQ(world.count("Download Succeed"), 0);
    EXPECT_FALSE(h.screen->active_self());
    EXPECT_FALSE(h.manager->isImageDownloaded);
    EXPECT_EQ(h.image->texture, h.scene_picture);
    // The document arrived whole, so the game is already chosen and its link set; only the picture
    // is missing.
    EXPECT_EQ(h.manager->GameURL, "https://play.google.com/store/apps/details?id=com.studio.alpha");

    // The picture becomes reachable: the next try, after its pause, shows the promotion.
    world.server.serve("/house/first-again.png", SimRoute { .body = good });
    // The retry gets a new address instead of a repaired route, because in the Refused row the old
    // address does not lead to this server. The separate path also leaves the request count of the
    // first picture undisturbed.
    h.manager->ChartboostImageLink = world.url("/house/first-again.png");
    // The wait has to cover the pause before the retry as well as the transfer that follows it.
    ASSERT_TRUE(world.run_until([&] { return h.screen->active_self(); },
        ChartboostManager::kFirstRetryPause + kPlatformTimeout + kMargin))
        << world.lines_since_mark();
    EXPECT_TRUE(h.manager->isImageDownloaded);
    // Stops the test before the dereference below, whose flag then asks for a downloaded picture
    // and not one from the scene.
    ASSERT_NE(h.image->texture, nullptr);
    EXPECT_TRUE(h.image->texture->downloaded);
    // One failed try per pause, not one per frame.
    if (c.fault != Fault::Refused) {
        // The Refused row is left out because its request went to another address and was not
        // counted here.
        EXPECT_EQ(world.server.requests("/house/first.png"), 1);
    }
    EXPECT_EQ(world.count("Download failed"), 1);
    // The successful retry must not write anything either: values and files still match the
    // snapshots taken before the scene was placed.
    EXPECT_EQ(world.stored(), stored) << describe(world.stored());
    EXPECT_EQ(world.folder(), files);
}

INSTANTIATE_TEST_SUITE_P(, FaultHousePicture, testing::ValuesIn(picture_faults()), case_name);

}
}
