/*
 * Checks how the simulated Chartboost SDK caches and shows ads by location and tells its
 * subscribers. Each event is a member of the SDK to which a handler is subscribed under a key
 * address; the handlers here write to the world's seen list, and the tests compare its joined
 * text. Requests and shows only queue their events, which come out as frames of 0.1 s pass,
 * whereas raise() and event_command() call the handlers at once. What an ad request will report is
 * fixed when it is made.
 */
#include "SimSdkTestSupport.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

struct CbWorld : SdkWorld {
    SimChartboost& sdk = ads.sim_chartboost();
    // Only its address matters, as the identity that unsubscribe_all() and a repeated subscribe()
    // match on; the value is never used.
    int key = 0; // the subscriber

    void subscribe_interstitial_events(bool allow_display = true)
    {
        sdk.didCacheInterstitial.subscribe(&key, [this](const std::string& l) { seen.push_back("cached:" + l); });
        sdk.didFailToLoadInterstitial.subscribe(&key, [this](const std::string& l, CBImpressionError e) {
            seen.push_back("failed:" + l + ":" + to_string(e));
        });
        // This event asks a question: the returned value decides whether the display goes ahead.
        // The other handlers here only record.
        sdk.shouldDisplayInterstitial.subscribe(&key, [this, allow_display](const std::string& l) {
            seen.push_back("should:" + l);
            return allow_display;
        });
        sdk.didDisplayInterstitial.subscribe(&key, [this](const std::string& l) { seen.push_back("display:" + l); });
        sdk.didDismissInterstitial.subscribe(&key, [this](const std::string& l) { seen.push_back("dismiss:" + l); });
        sdk.didCloseInterstitial.subscribe(&key, [this](const std::string& l) { seen.push_back("close:" + l); });
    }
};

TEST(SimChartboost, CacheRequestsReportTheOutcomeOfTheirLocation)
{
    CbWorld w;
    w.subscribe_interstitial_events();
    w.sdk.settings.fill["Static"] = true;
    w.sdk.settings.latency = 0.3;
    w.sdk.cache_interstitial("Static");
    w.sdk.cache_interstitial("GameLoopEnd");
    w.sdk.settings.fill["GameLoopEnd"] = true; // too late for the request already made
    // Two frames make 0.2 s, short of the 0.3 s latency; the third frame reaches it and both
    // outcomes arrive in request order.
    w.frames(2);
    EXPECT_TRUE(w.seen.empty());
    EXPECT_FALSE(w.sdk.has_interstitial("Static"));
    w.frames(1);
    EXPECT_EQ(w.joined(), "cached:Static failed:GameLoopEnd:NoAdFound");
    EXPECT_TRUE(w.sdk.has_interstitial("Static"));
    EXPECT_FALSE(w.sdk.has_interstitial("GameLoopEnd"));
    EXPECT_EQ(*w.sdk.counter("cache.Static"), 1);
    // A location that was never requested reads as 0, not as an unknown counter.
    EXPECT_EQ(*w.sdk.counter("cache.MainMenuEnd"), 0);
}

TEST(SimChartboost, ShownInterstitialAsksThenDisplaysThenDismissesAndCloses)
{
    CbWorld w;
    w.subscribe_interstitial_events();
    w.sdk.settings.show_time = 0.5;
    // Fills the location directly, without a request, so no cached event appears in the expected
    // text.
    w.sdk.put_in_cache("Static");
    w.engine->set_time_scale(0);
    w.sdk.show_interstitial("Static");
    // The ad leaves the cache inside the show call, before the subscriber has been asked, which
    // happens in the next frame.
    EXPECT_FALSE(w.sdk.has_interstitial("Static"));
    EXPECT_TRUE(w.seen.empty());
    w.frames(1);
    EXPECT_EQ(w.joined(), "should:Static display:Static");
    w.frames(5);
    EXPECT_EQ(w.joined(), "should:Static display:Static dismiss:Static close:Static");
    EXPECT_EQ(*w.sdk.counter("shown.Static"), 1);
}

TEST(SimChartboost, RefusedDisplayShowsNothingAndKeepsTheAdCached)
{
    CbWorld w;
    w.subscribe_interstitial_events(false);
    w.sdk.put_in_cache("MainMenuEnd");
    w.sdk.show_interstitial("MainMenuEnd");
    w.frames(2);
    EXPECT_EQ(w.joined(), "should:MainMenuEnd");
    // After a refusal the ad is available again, so a later show can still use it without a new
    // request.
    EXPECT_TRUE(w.sdk.has_interstitial("MainMenuEnd"));
}

TEST(SimChartboost, ShowWithNothingCachedFailsToLoad)
{
    CbWorld w;
    w.subscribe_interstitial_events();
    w.sdk.show_interstitial("Static");
    w.frames(1);
    // There is no ad to ask about, so shouldDisplayInterstitial is not raised and the failure is
    // the only event.
    EXPECT_EQ(w.joined(), "failed:Static:NoAdFound");
}

TEST(SimChartboost, UnsubscribedHandlersGetNothingAndOthersStillDo)
{
    CbWorld w;
    int other = 0;
    w.subscribe_interstitial_events();
    w.sdk.didCacheInterstitial.subscribe(&other, [&w](const std::string& l) { w.seen.push_back("other:" + l); });
    w.sdk.settings.fill["Static"] = true;
    w.sdk.cache_interstitial("Static");
    // The request is already pending here, so subscribers must be looked up when the event is
    // raised, not when the request is made. Removing one key leaves the handler under the other
    // key in place.
    w.sdk.unsubscribe_all(&w.key); // before the event is due
    w.frames(1);
    EXPECT_EQ(w.joined(), "other:Static");

    w.seen.clear();
    w.sdk.didCacheInterstitial.unsubscribe(&other);
    EXPECT_FALSE(w.sdk.didCacheInterstitial.has_subscribers());
    w.sdk.cache_interstitial("Static");
    w.frames(1);
    EXPECT_TRUE(w.seen.empty());
}

TEST(SimChartboost, SubscribingTwiceUnderOneKeyReplacesTheHandler)
{
    CbWorld w;
    // A second handler under the same key must not add to the first, or one event would be
    // recorded twice.
    w.sdk.didCacheInterstitial.subscribe(&w.key, w.note("first"));
    w.sdk.didCacheInterstitial.subscribe(&w.key, w.note("second"));
    w.sdk.didCacheInterstitial.raise("Static");
    EXPECT_EQ(w.joined(), "second");
}

// The command's first word picks the network, the second the event, and the rest are turned into
// the types the handler takes: NoAdFound becomes an error value and 10 an int. No frame runs in
// this test, so each handler must be called inside event_command().
TEST(SimChartboost, EventCommandRaisesTheNamedEventWithItsArgumentsAtOnce)
{
    CbWorld w;
    w.sdk.didFailToLoadInterstitial.subscribe(&w.key, [&w](const std::string& l, CBImpressionError e) {
        w.seen.push_back(l + "/" + to_string(e));
    });
    w.sdk.didCompleteRewardedVideo.subscribe(
        &w.key, [&w](const std::string& l, int reward) { w.seen.push_back(l + "/" + std::to_string(reward)); });
    w.sdk.didFailToRecordClick.subscribe(
        &w.key, [&w](const std::string& l, CBClickError e) { w.seen.push_back(l + "/" + to_string(e)); });
    w.sdk.didPauseClickForConfirmation.subscribe(&w.key, w.note("paused"));
    w.sdk.shouldDisplayMoreApps.subscribe(&w.key, [&w](const std::string& l) {
        w.seen.push_back("may " + l);
        return true;
    });
    using W = std::vector<std::string>;
    EXPECT_TRUE(w.ads.event_command(W { "chartboost", "didFailToLoadInterstitial", "Static", "NoAdFound" }));
    EXPECT_TRUE(w.ads.event_command(W { "chartboost", "didCompleteRewardedVideo", "GameLoopEnd", "10" }));
    EXPECT_TRUE(w.ads.event_command(W { "chartboost", "didFailToRecordClick", "Static", "UriInvalid" }));
    EXPECT_TRUE(w.ads.event_command(W { "chartboost", "didPauseClickForConfirmation" }));
    EXPECT_TRUE(w.ads.event_command(W { "chartboost", "shouldDisplayMoreApps", "Default" }));
    EXPECT_EQ(w.joined(), "Static/NoAdFound GameLoopEnd/10 Static/UriInvalid paused may Default");
}

TEST(SimChartboost, RestartDropsSubscriptionsCacheAndPendingEvents)
{
    CbWorld w;
    w.subscribe_interstitial_events();
    w.sdk.settings.fill["Static"] = true;
    w.sdk.put_in_cache("MainMenuEnd");
    w.sdk.cache_interstitial("Static");
    // Splits what belongs to the run from what belongs to the scenario: subscriptions, cached ads
    // and the pending request go, while the counters and the fill settings stay.
    w.restart();
    EXPECT_FALSE(w.sdk.didCacheInterstitial.has_subscribers());
    EXPECT_FALSE(w.sdk.has_interstitial("MainMenuEnd"));
    w.frames(2);
    EXPECT_FALSE(w.sdk.has_interstitial("Static"));
    EXPECT_EQ(*w.sdk.counter("cache.Static"), 1);
    w.sdk.cache_interstitial("Static");
    w.frames(1);
    EXPECT_TRUE(w.sdk.has_interstitial("Static")) << "the fill setting survived the restart";
}

}
