/*
 * Tests when placements of the simulated Unity Ads SDK become ready, and how a show reports back.
 * Readiness, result and show time are settings that a test writes directly; initialize() makes
 * readiness visible from the next frame, and show() takes a callback that runs in a later frame of
 * 0.1 s. Settings and counters belong to the scenario, while initialisation and a running show
 * belong to the app run.
 */
#include "SimSdkTestSupport.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

const char* name(UnityShowResult r)
{
    switch (r) {
    case UnityShowResult::Failed:
        return "failed";
    case UnityShowResult::Skipped:
        return "skipped";
    case UnityShowResult::Finished:
        return "finished";
    }
    // Reached only by a value outside the three enumerators, since each case returns.
    return "?";
}

TEST(SimUnityAds, PlacementsAnswerReadyFromTheFrameAfterInitialisation)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_unity();
    sdk.settings.ready["rewardedVideo"] = true;
    sdk.settings.ready["default"] = true;
    sdk.settings.ready["video"] = false;
    w.frames(1);
    EXPECT_FALSE(sdk.is_ready("rewardedVideo"));
    EXPECT_FALSE(sdk.is_ready());
    sdk.initialize("12345", false);
    EXPECT_FALSE(sdk.is_ready("rewardedVideo")) << "not inside the initialising frame";
    w.frames(1);
    EXPECT_TRUE(sdk.is_ready("rewardedVideo"));
    EXPECT_TRUE(sdk.is_ready());
    EXPECT_TRUE(sdk.is_ready("")) << "the empty name is the default placement";
    EXPECT_FALSE(sdk.is_ready("video"));
    EXPECT_FALSE(sdk.is_ready("banner")) << "a placement never set is not ready";
    sdk.settings.ready["video"] = true; // a later change applies at once
    EXPECT_TRUE(sdk.is_ready("video"));
}

TEST(SimUnityAds, ShowReportsTheResultSetAtTheShowWhenTheAdCloses)
{
    for (auto result : { UnityShowResult::Finished, UnityShowResult::Skipped, UnityShowResult::Failed }) {
        SCOPED_TRACE(name(result));
        SdkWorld w;
        auto& sdk = w.ads.sim_unity();
        sdk.settings.ready["rewardedVideo"] = true;
        sdk.settings.show_time = 0.3;
        sdk.settings.result = result;
        sdk.initialize("12345", true);
        w.frames(1);
        // Stops scaled time, so the ad can close only by the unscaled clock: still showing after
        // 0.2 s, closed at 0.3 s.
        w.engine->set_time_scale(0);
        sdk.show("rewardedVideo", UnityShowOptions { [&w](UnityShowResult r) { w.seen.push_back(name(r)); } });
        // Changed while the ad is up. The callback must still report the earlier value, which the
        // Finished and Skipped rounds can tell apart from this one.
        sdk.settings.result = UnityShowResult::Failed;
        EXPECT_TRUE(sdk.is_showing());
        w.frames(2);
        EXPECT_TRUE(w.seen.empty());
        EXPECT_TRUE(sdk.is_showing());
        w.frames(1);
        EXPECT_EQ(w.joined(), name(result));
        EXPECT_FALSE(sdk.is_showing());
        EXPECT_TRUE(sdk.is_ready("rewardedVideo")) << "a ready placement stays ready after a show";
    }
}

TEST(SimUnityAds, ShowOfAPlacementThatIsNotReadyFailsAtTheNextFrame)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_unity();
    // Far longer than the single frame below, so the failure cannot be waiting for a show to end.
    sdk.settings.show_time = 5;
    sdk.initialize("12345", false);
    sdk.show("video", UnityShowOptions { [&w](UnityShowResult r) { w.seen.push_back(name(r)); } });
    EXPECT_FALSE(sdk.is_showing());
    EXPECT_TRUE(w.seen.empty());
    w.frames(1);
    EXPECT_EQ(w.joined(), "failed");
}

TEST(SimUnityAds, CountsShowsPerPlacementAndInitialisations)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_unity();
    sdk.settings.ready["default"] = true;
    sdk.initialize("1", false);
    sdk.initialize("2", false);
    w.frames(1);
    sdk.show();
    // An empty name counts under default, which makes two with the call above; the empty options
    // carry no callback.
    sdk.show("", {});
    sdk.show("rewardedVideo");
    w.frames(1);
    EXPECT_EQ(*sdk.counter("init"), 2);
    EXPECT_EQ(*sdk.counter("shown.default"), 2);
    // This placement was never made ready, so the counter counts calls to show(), not ads that
    // appeared.
    EXPECT_EQ(*sdk.counter("shown.rewardedVideo"), 1);
    EXPECT_EQ(*sdk.counter("shown.banner"), 0);
    // A missing placement name and an unknown counter name both give no value, unlike
    // shown.banner, which is a proper name that reads 0.
    EXPECT_FALSE(sdk.counter("shown."));
    EXPECT_FALSE(sdk.counter("ready"));
}

TEST(SimUnityAds, RestartForgetsInitialisationAndShowsButNotReadiness)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_unity();
    sdk.settings.ready["default"] = true;
    sdk.settings.show_time = 1;
    sdk.initialize("1", false);
    w.frames(1);
    sdk.show(UnityShowOptions { w.note("result") });
    w.restart();
    EXPECT_FALSE(sdk.is_showing());
    EXPECT_FALSE(sdk.is_ready());
    // 2 s pass, beyond the 1 s show, so a callback kept from before the restart would have run by
    // now.
    w.frames(20);
    EXPECT_TRUE(w.seen.empty());
    // Readiness is still set but stays hidden until the new run initialises the SDK for itself.
    sdk.initialize("1", false);
    w.frames(1);
    EXPECT_TRUE(sdk.is_ready());
}

}
