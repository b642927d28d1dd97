/*
 * Drives the simulated AdMob SDK through an SdkWorld: settings fix the outcome and timing, ad
 * objects make the requests, and stepping frames delivers the events. Nothing is raised inside the
 * call that causes it; a load is answered in a later frame, once initialize has been called and
 * the latency has passed. Handlers push names into w.seen and w.joined() strings them together, so
 * the order of events is checked along with their content. The two general load tests run over
 * banner, interstitial and rewarded through the Loader table; the others follow one kind through
 * showing, hiding, destruction or a restart.
 */
#include "SimSdkTestSupport.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

struct Loader {
    // Also the key for outcome_of and kind_state and the prefix of the counter names, as in
    // "banner.requested", so it must match the SDK's spelling.
    std::string kind;
    // Makes an ad object of the kind with recording handlers and asks it to load; answers is_loaded later.
    std::function<std::function<bool()>(SdkWorld&)> load;
};

// Works for any ad type whose events have loaded and failed_to_load. The failure handler keeps a
// reference to w, so the world must still exist when the event is delivered.
template<class Ad>
void record_load_events(SdkWorld& w, Ad& ad)
{
    ad.events.loaded = w.note("loaded");
    ad.events.failed_to_load = [&w](const std::string& message) { w.seen.push_back("failed:" + message); };
}

std::vector<Loader> loaders()
{
    return {
        { "banner",
            [](SdkWorld& w) {
                auto banner = w.ads.admob().create_banner("b", AdMobAdSize::SmartBanner, AdMobAdPosition::Top);
                record_load_events(w, *banner);
                banner->load({});
                // For a banner, being on screen serves as the readiness answer. The lambda holds
                // banner by value, so the handle lasts as long as the answer may be asked for.
                return std::function<bool()>([&w, banner] { return w.ads.sim_admob().last_banner()->on_screen; });
            } },
        { "interstitial",
            [](SdkWorld& w) {
                auto ad = w.ads.admob().create_interstitial("i");
                record_load_events(w, *ad);
                ad->load({});
                return std::function<bool()>([ad] { return ad->is_loaded(); });
            } },
        { "rewarded",
            [](SdkWorld& w) {
                auto ad = w.ads.admob().rewarded_video();
                record_load_events(w, *ad);
                // The ad unit goes with the load here, because rewarded_video hands out one shared
                // object and takes no unit itself.
                ad->load({}, "r");
                return std::function<bool()>([ad] { return ad->is_loaded(); });
            } },
    };
}

SimLoadOutcome& outcome_of(SimAdMob& sdk, const std::string& kind)
{
    // Returns a reference into the settings, so callers can assign an outcome through it. Any kind
    // other than the first two means rewarded.
    return kind == "banner" ? sdk.settings.banner : kind == "interstitial" ? sdk.settings.interstitial : sdk.settings.rewarded;
}

TEST(SimAdMob, LoadsReportTheOutcomeSetWhenRequestedAfterTheLatency)
{
    for (const auto& loader : loaders()) {
        for (bool fill : { true, false }) {
            SCOPED_TRACE(loader.kind + (fill ? " fill" : " nofill"));
            SdkWorld w;
            auto& sdk = w.ads.sim_admob();
            sdk.settings.latency = 0.5;
            // The message is set for the filling case too, which lets the later check show that
            // reason stays empty when the load succeeds.
            outcome_of(sdk, loader.kind) = { fill, "Request Error: No fill." };
            sdk.initialize("app");
            auto loaded = loader.load(w);
            // Changing the outcome after the request does not change the answer to it.
            outcome_of(sdk, loader.kind) = { !fill, "other" };
            EXPECT_TRUE(w.seen.empty()) << "an event inside the call that caused it";
            // A frame is 0.1 s, so with a latency of 0.5 the answer is due on the fifth frame and
            // not on the fourth.
            w.frames(4); // 0.4 s
            EXPECT_TRUE(w.seen.empty());
            EXPECT_FALSE(loaded());
            EXPECT_EQ(sdk.kind_state(loader.kind).state, "loading");
            w.frames(1); // 0.5 s
            EXPECT_EQ(w.joined(), fill ? "loaded" : "failed:Request Error: No fill.");
            EXPECT_EQ(loaded(), fill);
            EXPECT_EQ(sdk.kind_state(loader.kind).state, fill ? "ready" : "failed");
            EXPECT_EQ(sdk.kind_state(loader.kind).reason, fill ? "" : "Request Error: No fill.");
            // A restart clears the state of the kind but not its counters: the one request is
            // still counted.
            sdk.app_restarted();
            EXPECT_EQ(sdk.kind_state(loader.kind).state, "not loaded");
            EXPECT_EQ(*sdk.counter(loader.kind + ".requested"), 1);
        }
    }
}

TEST(SimAdMob, LoadsWaitForInitialisationAndReadinessIsFalseBefore)
{
    for (const auto& loader : loaders()) {
        SCOPED_TRACE(loader.kind);
        SdkWorld w;
        auto& sdk = w.ads.sim_admob();
        outcome_of(sdk, loader.kind).fill = true;
        auto loaded = loader.load(w);
        // With no initialize yet, the request is held rather than failed or dropped, however many
        // frames pass.
        w.frames(5);
        EXPECT_TRUE(w.seen.empty());
        EXPECT_FALSE(loaded());
        sdk.initialize("app");
        // Even initialize raises nothing itself; the held load is answered in the next frame.
        EXPECT_TRUE(w.seen.empty());
        w.frames(1);
        EXPECT_EQ(w.joined(), "loaded");
        EXPECT_TRUE(loaded());
    }
}

TEST(SimAdMob, ShownInterstitialOpensThenClosesAfterTheShowTimeAndIsUsedUp)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_admob();
    sdk.settings.interstitial.fill = true;
    sdk.settings.show_time = 1.0;
    sdk.initialize("app");
    auto ad = w.ads.admob().create_interstitial("i");
    ad->events.opening = w.note("opening");
    ad->events.closed = w.note("closed");
    ad->events.leaving_application = w.note("left");
    ad->load({});
    w.frames(1);
    ASSERT_TRUE(ad->is_loaded());

    w.engine->set_time_scale(0); // the SDK keeps real time
    ad->show();
    // The ad is used up by the show call itself, before its opening event is delivered, so it
    // cannot be shown a second time in between.
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_EQ(sdk.kind_state("interstitial").state, "shown");
    EXPECT_TRUE(w.seen.empty());
    w.frames(1);
    EXPECT_EQ(w.joined(), "opening");
    w.frames(8); // 0.9 s after the show
    EXPECT_EQ(w.joined(), "opening");
    // One frame for opening, eight more and this one make ten, or 1.0 s, which is when the show
    // time runs out.
    w.frames(1);
    EXPECT_EQ(w.joined(), "opening closed");

    ad->show(); // nothing loaded: counted, nothing raised
    w.frames(3);
    EXPECT_EQ(w.joined(), "opening closed");
    // The show with nothing loaded counts as well, hence 2.
    EXPECT_EQ(*sdk.counter("interstitial.shown"), 2);
}

TEST(SimAdMob, ShownRewardedVideoRaisesOpeningStartedRewardedClosed)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_admob();
    sdk.settings.rewarded.fill = true;
    sdk.settings.reward_type = "gems";
    sdk.settings.reward_amount = 2.5;
    sdk.initialize("app");
    auto ad = w.ads.admob().rewarded_video();
    // Compares the pointers: asking twice must give the same object, not an equal one.
    EXPECT_EQ(ad, w.ads.admob().rewarded_video()) << "one shared object per app run";
    ad->events.opening = w.note("opening");
    ad->events.started = w.note("started");
    ad->events.closed = w.note("closed");
    ad->events.rewarded = [&w](const std::string& type, double amount) {
        w.seen.push_back("rewarded:" + type + ":" + format_number(amount));
    };
    ad->load({}, "r");
    w.frames(1);
    ad->show();
    ad->load({}, "r"); // the next load starts while the video plays; it reports after the show's events
    // Set after the second load was requested and still called, because the handler is looked up
    // when the event is delivered. Setting it this late also keeps the first load out of the
    // record.
    ad->events.loaded = w.note("loaded");
    w.frames(1);
    EXPECT_EQ(w.joined(), "opening started rewarded:gems:2.5 closed loaded");
}

TEST(SimAdMob, BannerIsOnScreenOnceLoadedUntilHiddenAndDestroyedBannerStaysSilent)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_admob();
    sdk.settings.banner.fill = true;
    sdk.initialize("app");
    auto banner = w.ads.admob().create_banner("unit", AdMobAdSize::Leaderboard, AdMobAdPosition::Bottom);
    banner->load({});
    w.frames(1);
    auto info = sdk.last_banner();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ad_unit_id, "unit");
    EXPECT_EQ(info->size, AdMobAdSize::Leaderboard);
    // Pins the number behind Bottom as well as its name, so reordering the enum would fail here.
    EXPECT_EQ(static_cast<int>(info->position), 1);
    EXPECT_TRUE(info->on_screen);
    banner->hide();
    EXPECT_FALSE(sdk.last_banner()->on_screen);
    banner->show();
    EXPECT_TRUE(sdk.last_banner()->on_screen);

    banner->events.loaded = w.note("loaded");
    banner->load({});
    // Destroyed while the load is still pending, so its loaded event must be dropped and not reach
    // the handler.
    banner->destroy();
    w.frames(2);
    EXPECT_TRUE(w.seen.empty());
    EXPECT_TRUE(sdk.last_banner()->destroyed);
    EXPECT_FALSE(sdk.last_banner()->on_screen);
    banner->hide(); // a destroyed banner ignores calls, which still count
    // Two hides count, one before and one after destroy, though the second had no effect.
    EXPECT_EQ(*sdk.counter("banner.hidden"), 2);
    EXPECT_EQ(*sdk.counter("banner.destroyed"), 1);
    EXPECT_EQ(*sdk.counter("banner.requested"), 2);
}

TEST(SimAdMob, RestartDropsPendingEventsAndEarlierObjectsButKeepsSettingsAndCounters)
{
    SdkWorld w;
    auto& sdk = w.ads.sim_admob();
    sdk.settings.interstitial.fill = true;
    sdk.initialize("app");
    auto old_ad = w.ads.admob().create_interstitial("i");
    // Holding the old object through the restart keeps its address in use, so the new one cannot
    // compare equal by chance.
    auto old_rewarded = w.ads.admob().rewarded_video();
    old_ad->events.loaded = w.note("old loaded");
    old_ad->load({});
    w.restart();
    w.frames(2);
    EXPECT_TRUE(w.seen.empty());
    EXPECT_FALSE(old_ad->is_loaded());
    EXPECT_NE(old_rewarded, w.ads.admob().rewarded_video());
    // The counter below still says one initialisation, but that belongs to the earlier run; ads of
    // the new run need initialize called again before they load.
    EXPECT_FALSE(sdk.initialized());
    EXPECT_EQ(*sdk.counter("init"), 1);
    EXPECT_EQ(*sdk.counter("interstitial.requested"), 1);

    sdk.initialize("app");
    auto ad = w.ads.admob().create_interstitial("i");
    ad->events.loaded = w.note("loaded");
    ad->load({});
    w.frames(1);
    EXPECT_EQ(w.joined(), "loaded") << "the fill setting survived the restart";
}

}
