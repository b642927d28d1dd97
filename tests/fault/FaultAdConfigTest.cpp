// The ad configuration download gone wrong: a device that stored this app's entry in an earlier run
// fetches the document again and meets each fault of the table. A failed transfer logs the client's
// error text and clears "BundleId" (so every show refuses) and nothing else; a document that arrives
// damaged is rejected before anything is stored. Either way the adapters are not set up in that run.
#include "ads/server/AdsCallingManager.h"
#include "tests/fault/FaultCases.h"
#include "tests/fault/FaultWorld.h"

#include <gtest/gtest.h>

namespace pitstop::fault {
namespace {

// This app's entry of an earlier run, beside another app's.
const std::string kStoredDocument = R"({"apps":[
{"BundleId":"com.studio.other","isStaticAdPeriorityMatters":true,"StaticAdPeriority":"Unity",
 "isBannerAdPeriorityMatters":false,"BannerAdPeriority":"Admob","isRewardedAdPeriorityMatters":false,
 "RewardedAdPeriority":"Admob","UnityAdIds":"xx9xx9xx9xx9xx9xx9xx9",
 "AdmobBannerAdIds":"ca-app-pub-1362290340145125215/2222332132324343",
 "AdmobInsterstitialAdIds":"ca-app-pub-1362290340145125215/2222329910102121",
 "AdmobRewardedAdIds":"ca-app-pub-1362290340145125215/2222327687879899",
 "AdmobAppId":"ca-app-pub-1362290340145125215~2222325465657677"},
{"BundleId":"com.example.racer","isStaticAdPeriorityMatters":false,"StaticAdPeriority":"Admob",
 "isBannerAdPeriorityMatters":false,"BannerAdPeriority":"Admob","isRewardedAdPeriorityMatters":false,
 "RewardedAdPeriority":"Admob","UnityAdIds":"xx1xx2xx3xx4xx5xx6xx7",
 "AdmobBannerAdIds":"ca-app-pub-756790116645678528/1234566779012345",
 "AdmobInsterstitialAdIds":"ca-app-pub-756790116645678528/1234565667901234",
 "AdmobRewardedAdIds":"ca-app-pub-756790116645678528/1234564556790123",
 "AdmobAppId":"ca-app-pub-756790116645678528~1234563445679012"}
]})";

// What the server sends now: new identifiers and imposed orders for this app, so that taking any of it
// would show in the store. `damage` goes inside one of its texts.
std::string new_document(std::string_view damage = {})
{
    return std::string(R"({"apps":[
{"BundleId":"com.example.racer","isStaticAdPeriorityMatters":true,"StaticAdPeriority":"Unity)")
        + std::string(damage) + R"(",
 "isBannerAdPeriorityMatters":true,"BannerAdPeriority":"Unity","isRewardedAdPeriorityMatters":true,
 "RewardedAdPeriority":"Unity","UnityAdIds":"xx7xx6xx5xx4xx3xx2xx1",
 "AdmobBannerAdIds":"ca-app-pub-1362290340145125215/2222332132324343",
 "AdmobInsterstitialAdIds":"ca-app-pub-1362290340145125215/2222329910102121",
 "AdmobRewardedAdIds":"ca-app-pub-1362290340145125215/2222327687879899",
 "AdmobAppId":"ca-app-pub-1362290340145125215~2222325465657677"}
]})";
}

struct AppRun {
    Ref<AdsCallingManager> dispatcher;
    ObjectRef container;

    bool ended() const
    {
        return dispatcher && dispatcher->fetchState == AdsCallingManager::FetchState::Ended;
    }
};

class FaultAdConfigBase : public testing::Test {
protected:
    // The first scene: the two adapters, the hidden ads container and the dispatcher that fetches `url`.
    AppRun start(const std::string& url)
    {
        auto& engine = world.engine();
        auto& admob = engine.create_object("AdMob").add_component<AdmobManager>();
        auto& unity = engine.create_object("UnityAds").add_component<UnityAds>();
        auto& container = engine.create_object("AdsContainer");
        container.set_active(false);
        auto& dispatcher = engine.create_object("AdsManager").add_component<AdsCallingManager>();
        dispatcher.serverUrlForLinks = url;
        dispatcher.admobAdsManager = &admob;
        dispatcher.unityAdsManger = &unity;
        dispatcher.adsContainer = &container;
        return { &dispatcher, &container };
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
    world.seed_player_state();
    world.server.serve("/ads.json", SimRoute { .body = kStoredDocument });
    auto earlier = start(world.url("/ads.json"));
    ASSERT_TRUE(world.run_until([&] { return earlier.ended(); }, kPlatformTimeout)) << world.lines_since_mark();
    ASSERT_EQ(world.prefs().get_string("AdmobBannerAdIds"), "ca-app-pub-1234567890123456/1111111111")
        << world.lines_since_mark();
    const auto stored = world.stored();
    const auto files = world.folder();
    const auto admob_inits = counter("admob", "init");
    const auto banner_requests = counter("admob", "banner.requested");
    const auto unity_inits = counter("unity", "init");

    world.restart();
    world.mark();
    world.server.serve("/ads.json", fault_route(c, new_document(), new_document("\xc3\x28\xff")));
    auto run = start(fault_url(world, c, "/ads.json"));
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
    world.server.serve("/ads.json", SimRoute { .body = kStoredDocument });
    auto earlier = start(world.url("/ads.json"));
    ASSERT_TRUE(world.run_until([&] { return earlier.ended(); }, kPlatformTimeout)) << world.lines_since_mark();
    world.restart();
    world.mark();
    world.server.serve("/ads.json", SimRoute { .body = new_document() });
    auto run = start(world.url("/ads.json"));
    ASSERT_TRUE(world.run_until([&] { return run.ended(); }, kPlatformTimeout)) << world.lines_since_mark();
    EXPECT_EQ(world.prefs().get_string("AdmobBannerAdIds"), "ca-app-pub-2222333344445555/1212121212");
    EXPECT_EQ(world.prefs().get_string("UnityAdIds"), "7654321");
    EXPECT_EQ(world.prefs().get_string("StaticAdPeriority"), "Unity");
    EXPECT_TRUE(run.container->active_self());
}

}
}
