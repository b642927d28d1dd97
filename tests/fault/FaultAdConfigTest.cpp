// The ad configuration download gone wrong: a device that stored this app's entry in an earlier run
// fetches the document again and meets each fault of the table. A failed transfer logs the client's
// error text and clears "BundleId" (so every show refuses) and nothing else; a document that arrives
// damaged is rejected before anything is stored. Either way the adapters are not set up in that run.
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultScenes.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

namespace pitstop::fault {
namespace {

class FaultAdConfigBase : public testing::Test {
protected:
    // An earlier run that stored this app's entry; the app has quit since.
    void store_earlier_entry()
    {
        world.seed_player_state();
        world.server.serve("/ads.json", SimRoute { .body = kStoredAdDocument });
        auto earlier = place_ad_dispatcher(world, world.url("/ads.json"));
        ASSERT_TRUE(world.run_until([&] { return earlier.ended(); }, kPlatformTimeout)) << world.lines_since_mark();
        ASSERT_EQ(world.prefs().get_string("AdmobBannerAdIds"), "ca-app-pub-1234567890123456/1111111111")
            << world.lines_since_mark();
        world.restart();
        world.mark();
    }

    long long counter(std::string_view net, std::string_view name)
    {
        return world.ads().counter(net, name).value_or(-1);
    }

    FaultWorld world;
};

class FaultAdConfig : public FaultAdConfigBase, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultAdConfig, FailedFetchTouchesOnlyBundleId)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(store_earlier_entry());
    const auto stored = world.stored();
    const auto files = world.folder();
    const auto admob_inits = counter("admob", "init");
    const auto banner_requests = counter("admob", "banner.requested");
    const auto unity_inits = counter("unity", "init");

    world.server.serve("/ads.json", fault_route(c, new_ad_document(), new_ad_document("\xc3\x28\xff")));
    auto run = place_ad_dispatcher(world, fault_url(world, c, "/ads.json"));
    ASSERT_TRUE(world.run_until([&] { return run.ended(); }, kPlatformTimeout + kMargin))
        << "the fetch task is still " << int(run.dispatcher->fetchState) << "\n" << world.lines_since_mark();
    EXPECT_EQ(world.http().in_flight(), 0u);

    auto expected = stored;
    if (c.error.empty()) {
        EXPECT_NE(world.line_starting("Ad configuration document rejected: "), nullptr) << world.lines_since_mark();
    } else {
        EXPECT_TRUE(world.logged_error(c.error)) << world.lines_since_mark();
        expected["BundleId"] = std::string();
    }
    EXPECT_EQ(world.stored(), expected) << "stored:\n" << describe(world.stored()) << "expected:\n" << describe(expected);
    EXPECT_EQ(world.folder(), files);

    EXPECT_EQ(world.count("Error Found While Downloading Ids."), 0);
    EXPECT_FALSE(run.container->active_self());
    EXPECT_EQ(counter("admob", "init"), admob_inits);
    EXPECT_EQ(counter("admob", "banner.requested"), banner_requests);
    EXPECT_EQ(counter("unity", "init"), unity_inits);

    // A cleared "BundleId" makes every show of the run refuse.
    if (!c.error.empty()) {
        world.mark();
        run.dispatcher->ShowBannerAd();
        run.dispatcher->ShowStaticAd();
        run.dispatcher->ShowVideoAd();
        run.dispatcher->ShowRewardedAd();
        EXPECT_TRUE(world.logged("Banner Ads Can't be shown as ID's don't found"));
        EXPECT_TRUE(world.logged("Static Ads Can't be shown as ID's don't found"));
        EXPECT_TRUE(world.logged("Video Ads Can't be shown as ID's don't found"));
        EXPECT_TRUE(world.logged("Rewarded Ads Can't be shown as ID's don't found"));
    }
}

INSTANTIATE_TEST_SUITE_P(, FaultAdConfig, testing::ValuesIn(document_faults()), case_name);

// The control of the table above: the document it damages or cuts, served whole, is taken.
class FaultAdConfigHealthy : public FaultAdConfigBase {};

TEST_F(FaultAdConfigHealthy, TheNewDocumentServedWholeReplacesTheStoredEntry)
{
    ASSERT_NO_FATAL_FAILURE(store_earlier_entry());
    world.server.serve("/ads.json", SimRoute { .body = new_ad_document() });
    auto run = place_ad_dispatcher(world, world.url("/ads.json"));
    ASSERT_TRUE(world.run_until([&] { return run.ended(); }, kPlatformTimeout)) << world.lines_since_mark();
    EXPECT_EQ(world.prefs().get_string("AdmobBannerAdIds"), "ca-app-pub-2222333344445555/1212121212");
    EXPECT_EQ(world.prefs().get_string("UnityAdIds"), "7654321");
    EXPECT_EQ(world.prefs().get_string("StaticAdPeriority"), "Unity");
    EXPECT_TRUE(run.container->active_self());
}

}
}
