/*
 * Checks the text commands and shared plumbing of the simulated ad networks. check_sdk_command and
 * check_event_command judge a line already split into words without needing a world, while
 * sdk_command applies one to the networks of an SdkWorld. Other tests cover counters looked up by
 * name, events delivered frame by frame, and the single-source switch, which overrides what the
 * networks answer without losing their own settings. Ads are requested through the same objects a
 * game would use, and frames must be stepped before a request's result can be seen.
 */
#include "SimSdkTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

// Splits on runs of whitespace, so an empty line gives no words at all; that is how the "" case
// below tests a command with nothing in it.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

TEST(SimAds, SdkCommandsAreCheckedAtParseTime)
{
    const char* good[] = {
        "admob banner fill",
        "admob interstitial nofill",
        "admob rewarded nofill Timeout",
        "admob reward coins 10",
        "admob reward gems 2.5",
        "admob latency 0.5",
        "unity show-time 3",
        "unity rewardedVideo ready",
        "unity default unready",
        "unity latency ready", // a placement named "latency"
        "unity result skipped",
        "applovin interstitial fill",
        "applovin rewarded nofill",
        "applovin reward 25 gold",
        "chartboost Static fill",
        "chartboost MainMenuEnd cached",
        "chartboost latency 2",
    };
    for (auto* line : good)
        {
            auto checked = SimAds::check_sdk_command(words(line));
            // The streamed message is evaluated only when the expectation fails, so error() is not
            // asked for on a command that passed.
            EXPECT_TRUE(checked) << line << ": " << checked.error();
        }

    // The lines fail for different reasons: an unknown network or kind, a missing or extra word,
    // text where a number belongs. In "admob latency -1" the number is well formed, but a latency
    // may not be negative.
    const char* bad[] = {
        "",
        "vungle banner fill",
        "admob video fill",
        "admob banner fill extra",
        "admob banner maybe",
        "admob reward coins",
        "admob reward coins many",
        "admob latency -1",
        "admob latency soon",
        "unity rewardedVideo",
        "unity result won",
        "applovin banner fill",
        "applovin reward lots coins",
        "chartboost Static",
        "chartboost Static full",
        "chartboost show-time",
    };
    for (auto* line : bad) {
        auto error = SimAds::check_sdk_command(words(line));
        // A refusal must also explain itself: an error with empty text fails the test.
        EXPECT_TRUE(!error && !error.error().empty()) << line;
    }
}

TEST(SimAds, EventCommandsAreCheckedAtParseTime)
{
    const char* good[] = {
        "applovin LOADFAILED",
        "chartboost didCacheInterstitial Static",
        "chartboost didFailToLoadInterstitial Static NoAdFound",
        "chartboost didCompleteRewardedVideo Static 10",
        "chartboost didFailToRecordClick Static AgeGateFailure",
        "chartboost didPauseClickForConfirmation",
    };
    for (auto* line : good)
        EXPECT_TRUE(SimAds::check_event_command(words(line))) << line;
    // Each Chartboost failure event has its own reasons: NoAdFound suits a failed load but is
    // refused for a failed click. A reward must be a whole number in range, which rules out 1.5
    // and also 4294967296, one more than 32 bits can hold.
    const char* bad[] = {
        "applovin",
        "applovin two words",
        "unity finished",
        "chartboost",
        "chartboost didExplode Static",
        "chartboost didCacheInterstitial",
        "chartboost didCacheInterstitial Static extra",
        "chartboost didFailToLoadInterstitial Static Gremlins",
        "chartboost didFailToRecordClick Static NoAdFound",
        "chartboost didCompleteRewardedVideo Static ten",
        "chartboost didCompleteRewardedVideo Static 1.5",
        "chartboost didCompleteRewardedVideo Static 4294967296",
        "chartboost didPauseClickForConfirmation Static",
    };
    for (auto* line : bad)
        EXPECT_FALSE(SimAds::check_event_command(words(line))) << line;
}

TEST(SimAds, SdkCommandsChangeLaterBehaviour)
{
    SdkWorld w;
    for (auto* line : { "admob interstitial nofill Timeout", "admob latency 0.2", "unity rewardedVideo ready",
             "unity result skipped", "chartboost Static cached", "applovin reward 5 gems" })
        ASSERT_TRUE(w.ads.sdk_command(words(line))) << line;
    auto& admob = w.ads.sim_admob();
    EXPECT_FALSE(admob.settings.interstitial.fill);
    EXPECT_EQ(admob.settings.interstitial.message, "Timeout");
    EXPECT_EQ(admob.settings.latency, 0.2);
    EXPECT_TRUE(w.ads.sim_unity().settings.ready.at("rewardedVideo"));
    EXPECT_EQ(w.ads.sim_unity().settings.result, UnityShowResult::Skipped);
    // "cached" puts an ad in place at once: no cache request was made and no frame has passed.
    EXPECT_TRUE(w.ads.chartboost().has_interstitial("Static"));
    // AppLovin's reward amount is kept as text, so it is compared with "5" and not with a number.
    EXPECT_EQ(w.ads.sim_applovin().settings.reward_amount, "5");
    EXPECT_EQ(w.ads.sim_applovin().settings.reward_currency, "gems");
    // sdk_command refuses an incomplete line by itself, so a caller that skipped the check still
    // gets an error.
    EXPECT_FALSE(w.ads.sdk_command(words("admob banner")));
}

TEST(SimAds, CountersAreKnownByNameAndNeverUsedOnesReadZero)
{
    SdkWorld w;
    struct Case {
        const char* net;
        const char* name;
        // Zero means a name the network knows but has not counted yet; nullopt means the network
        // has no such counter, or there is no such network.
        std::optional<long long> value;
    };
    // Names with a free part, such as "shown.anything" or "cache.Nowhere", read 0 for a placement
    // nobody has used. A wrong shape gives nullopt: "shown" lacks its ad kind for AdMob, and
    // "init.default" has a part too many for Unity.
    for (auto c : { Case { "admob", "init", 0 }, Case { "admob", "rewarded.shown", 0 },
             Case { "unity", "shown.anything", 0 }, Case { "applovin", "interstitial.preloads", 0 },
             Case { "chartboost", "cache.Nowhere", 0 }, Case { "chartboost", "shown.Static", 0 },
             Case { "playgames", "last", 0 }, Case { "admob", "shown", std::nullopt },
             Case { "unity", "init.default", std::nullopt }, Case { "applovin", "banner.destroyed", std::nullopt },
             Case { "chartboost", "init", std::nullopt }, Case { "vungle", "init", std::nullopt } })
        EXPECT_EQ(w.ads.counter(c.net, c.name), c.value) << c.net << " " << c.name;
}

TEST(SimAds, EventsPostedWhileDeliveringWaitForTheNextFrame)
{
    SdkWorld w;
    auto& admob = w.ads.sim_admob();
    admob.settings.interstitial.fill = true;
    admob.initialize("app");
    // Declared outside the handler so that the second ad outlives the call that creates it and can
    // still report a frame later.
    std::shared_ptr<AdMobInterstitial> next;
    auto first = w.ads.admob().create_interstitial("i");
    first->events.loaded = [&] {
        w.seen.push_back("first");
        next = w.ads.admob().create_interstitial("i");
        next->events.loaded = w.note("second");
        // This load is requested while events are being delivered. If it were answered in the same
        // pass, a handler that reloads on every event could keep one frame going for ever.
        next->load({});
    };
    first->load({});
    w.frames(1);
    EXPECT_EQ(w.joined(), "first");
    w.frames(1);
    EXPECT_EQ(w.joined(), "first second");
}

TEST(SimAds, AHandlerThatThrowsIsLoggedAndTheOthersStillRun)
{
    SdkWorld w;
    auto& admob = w.ads.sim_admob();
    admob.settings.banner.fill = true;
    admob.settings.interstitial.fill = true;
    admob.initialize("app");
    auto banner = w.ads.admob().create_banner("b", AdMobAdSize::Banner, AdMobAdPosition::Top);
    // The banner's load is requested ahead of the interstitial's, so the throwing handler has a
    // later event behind it that must still arrive.
    banner->events.loaded = [] { throw std::runtime_error("bad handler"); };
    auto ad = w.ads.admob().create_interstitial("i");
    ad->events.loaded = w.note("loaded");
    banner->load({});
    ad->load({});
    w.frames(1);
    EXPECT_EQ(w.joined(), "loaded");
    // The exception is caught and becomes one Error line carrying its text; it does not escape
    // from the frame.
    ASSERT_EQ(w.engine->log().lines().size(), 1u);
    EXPECT_EQ(w.engine->log().lines()[0].level, LogLevel::Error);
    EXPECT_NE(w.engine->log().lines()[0].text.find("bad handler"), std::string::npos);
}

}

namespace {

// Each network's own settings, as the Networks panel shows them, to compare before and after a single source.
std::string own_settings(SimAds& ads)
{
    // Flattens the settings into one string that is only ever compared for equality. It covers
    // fills, messages, readiness and AdMob's latency; rewards, show results and show times are
    // left out.
    std::ostringstream out;
    auto& a = ads.sim_admob().settings;
    out << a.banner.fill << a.banner.message << a.interstitial.fill << a.interstitial.message << a.rewarded.fill
        << a.rewarded.message << a.latency << ' ';
    for (auto& [p, ready] : ads.sim_unity().settings.ready)
        out << p << ready;
    out << ' ' << ads.sim_applovin().settings.interstitial_fill << ads.sim_applovin().settings.rewarded_fill << ' ';
    for (auto& [l, fill] : ads.sim_chartboost().settings.fill)
        out << l << fill;
    return out.str();
}

}

// A single source is one operation: the others answer no fill and lose what they hold ready, the chosen one
// fills whatever it was set to, and "all" puts back every network's own settings exactly.
TEST(SimAds, ASingleSourceTakesBackTheOthersAdsAndAllPutsBackTheirOwnSettings)
{
    SdkWorld w;
    // A mix of fill and no fill, so that restoring by setting every network to the same value
    // could not match afterwards.
    for (auto* line : { "admob interstitial fill", "admob banner nofill Timeout", "unity default ready",
             "applovin interstitial nofill", "chartboost Static fill" })
        ASSERT_TRUE(w.ads.sdk_command(words(line))) << line;
    auto& admob = w.ads.sim_admob();
    admob.initialize("app");
    w.ads.sim_applovin().initialize();
    auto interstitial = w.ads.admob().create_interstitial("i");
    interstitial->load({});
    w.ads.chartboost().cache_interstitial("Static");
    w.frames(2);
    ASSERT_TRUE(interstitial->is_loaded());
    ASSERT_TRUE(w.ads.chartboost().has_interstitial("Static"));
    // Taken before the first switch. Neither of the two single sources that follow may leave a
    // trace in these values.
    const auto before = own_settings(w.ads);

    ASSERT_TRUE(w.ads.sdk_command(words("single-source applovin")));
    EXPECT_FALSE(interstitial->is_loaded()) << "an AdMob ad loaded before the switch no longer shows";
    EXPECT_FALSE(w.ads.chartboost().has_interstitial("Static"));
    // Unity's default placement was set ready above, so a false answer here comes from the switch.
    EXPECT_FALSE(w.ads.unity().is_ready());
    w.ads.applovin().preload_interstitial();
    w.frames(2);
    EXPECT_TRUE(w.ads.applovin().has_preloaded_interstitial()) << "the single source fills though it was set to no fill";
    EXPECT_EQ(w.ads.single_source(), SimNetwork::AppLovin);

    // Switching to another source starts from the networks' own settings; a setting made meanwhile is kept.
    ASSERT_TRUE(w.ads.sdk_command(words("single-source unity")));
    // AppLovin held an ad as the chosen source a moment ago; once Unity takes over, it loses that
    // ad like any other network.
    EXPECT_FALSE(w.ads.applovin().has_preloaded_interstitial());
    ASSERT_TRUE(w.ads.sdk_command(words("admob latency 0.5")));
    ASSERT_TRUE(w.ads.sdk_command(words("single-source all")));
    EXPECT_EQ(w.ads.single_source(), std::nullopt);
    EXPECT_EQ(admob.settings.latency, 0.5) << "the setting made under the single source stays";
    // The latency is the one change meant to survive, so it is put back to its starting value
    // before the whole is compared.
    admob.settings.latency = 0;
    EXPECT_EQ(own_settings(w.ads), before);
    // The command takes exactly one known name: none, an unknown one and two at once are all
    // refused.
    for (auto* bad : { "single-source", "single-source vungle", "single-source admob unity" })
        EXPECT_FALSE(SimAds::check_sdk_command(words(bad))) << bad;
}

// Settings made while a single source stands are the networks' own: kept for "all", never a way around the
// single source (a fill set for another network, or an ad put in its cache, does not make it fill now).
TEST(SimAds, SettingsMadeUnderASingleSourceWaitForAll)
{
    SdkWorld w;
    w.ads.sim_applovin().initialize();
    // AppLovin starts at no fill, so a fill found after "all" can only come from the command given
    // while Unity was the single source.
    ASSERT_TRUE(w.ads.sdk_command(words("applovin interstitial nofill")));
    ASSERT_TRUE(w.ads.sdk_command(words("single-source unity")));
    for (auto* line : { "applovin interstitial fill", "chartboost Static cached", "admob latency 0.25" })
        ASSERT_TRUE(w.ads.sdk_command(words(line))) << line;
    w.ads.applovin().preload_interstitial();
    w.frames(2);
    EXPECT_FALSE(w.ads.applovin().has_preloaded_interstitial()) << "AppLovin filled under single source Unity";
    // Outside a single source, "cached" makes an ad available at once; here the command is
    // accepted but must not produce one.
    EXPECT_FALSE(w.ads.chartboost().has_interstitial("Static")) << "Chartboost showed under single source Unity";
    EXPECT_EQ(w.ads.sim_admob().settings.latency, 0.25) << "a timing applies at once";

    ASSERT_TRUE(w.ads.sdk_command(words("single-source all")));
    EXPECT_TRUE(w.ads.sim_applovin().settings.interstitial_fill) << "the fill set meanwhile is AppLovin's own";
    // Asked again because the preload made under Unity left nothing ready; going back to "all"
    // changes how later requests are answered.
    w.ads.applovin().preload_interstitial();
    w.frames(2);
    EXPECT_TRUE(w.ads.applovin().has_preloaded_interstitial());
}
