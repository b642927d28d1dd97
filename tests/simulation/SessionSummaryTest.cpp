// The session summary's counts, taken from a trace made by hand.

#include <pitstop/services/Trace.h>
#include <pitstop/simulation/SessionSummary.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace pitstop;

// Three phases' worth of requests and SDK events, as the components record them.
void record_session(Trace& t)
{
    t.set_clock(1, 0, 0);
    t.event({ .kind = TraceKind::Run, .name = "phase", .args = { { "name", "menu" } } });
    // A banner request: Unity Ads asked and not ready, AdMob's banner shown.
    int banner = t.begin_request("ShowBannerAd", AdSystem::Server, { "unity", "admob" });
    t.step(banner, AdNetwork::Unity, "ready?", "no", "skip", "banner");
    t.step(banner, AdNetwork::AdMob, "", "", "show", "banner");
    t.shown(banner, AdNetwork::AdMob);
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .name = "loaded", .args = { { "format", "banner" } } });
    // A rewarded request falling back to the video placement, shown there, closed and rewarded.
    int rewarded = t.begin_request("ShowRewardedAd", AdSystem::Server, { "admob", "unity" });
    t.step(rewarded, AdNetwork::AdMob, "ready?", "no", "skip", "rewarded");
    t.step(rewarded, AdNetwork::Unity, "ready?", "no", "skip", "rewarded");
    t.step(rewarded, AdNetwork::Unity, "ready?", "yes", "show", "video");
    t.shown(rewarded, AdNetwork::Unity);
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::Unity, .request = rewarded, .name = "closed",
        .args = { { "format", "video" } } });
    // In the same frame the phase changes: what starts after it belongs to the new phase.
    t.event({ .kind = TraceKind::Run, .name = "phase", .args = { { "name", "race" } } });
    int pause = t.begin_request("Pause", AdSystem::Placement, { "unity", "applovin", "admob" });
    t.step(pause, AdNetwork::Unity, "ready?", "yes", "show", "interstitial");
    t.shown(pause, AdNetwork::Unity);
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .name = "failed to load",
        .args = { { "format", "interstitial" }, { "reason", "No fill" } } });
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = pause, .name = "failed to load",
        .args = { { "format", "interstitial" }, { "reason", "No fill" } } });
    int none = t.begin_request("Pause", AdSystem::Placement, {});
    t.nothing_shown(none, "offline");
    t.begin_request("Pause", AdSystem::Placement, {});
    // Back to the first phase: its row grows.
    t.event({ .kind = TraceKind::Run, .name = "phase", .args = { { "name", "menu" } } });
    int again = t.begin_request("ShowBannerAd", AdSystem::Server, { "admob" });
    t.step(again, AdNetwork::AdMob, "", "", "show", "banner");
    t.shown(again, AdNetwork::AdMob);
}

void expect_counts(TraceTally tally)
{
    auto format = [&](const char* net, const char* f) { return tally.formats[{ net, f }]; };
    EXPECT_EQ(format("admob", "banner").requests, 2);
    EXPECT_EQ(format("admob", "banner").shows, 2);
    EXPECT_EQ(format("admob", "banner").fills, 0);
    EXPECT_EQ(format("admob", "banner").preloads, 1) << "a load that answers no request is a preload";
    EXPECT_EQ(format("unity", "banner").requests, 1);
    EXPECT_EQ(format("unity", "banner").shows, 0);
    EXPECT_EQ(format("unity", "rewarded").requests, 1);
    EXPECT_EQ(format("unity", "video").shows, 1);
    EXPECT_EQ(format("unity", "video").closes, 1);
    EXPECT_EQ(format("unity", "interstitial").shows, 1);
    EXPECT_EQ(format("admob", "interstitial").preloads, 1);
    EXPECT_EQ(format("admob", "interstitial").no_fills, 1);

    EXPECT_EQ(tally.labels["Pause"].requests, 3);
    EXPECT_EQ(tally.labels["Pause"].shown_by, (std::map<std::string, long long> { { "unity", 1 } }));
    EXPECT_EQ(tally.labels["Pause"].nothing, 1);
    EXPECT_EQ(tally.labels["Pause"].open, 1);
    EXPECT_EQ(tally.labels["ShowRewardedAd"].shown_by, (std::map<std::string, long long> { { "unity", 1 } }));

    ASSERT_EQ(tally.phases.size(), 2u);
    EXPECT_EQ(tally.phases[0].name, "menu");
    EXPECT_EQ(tally.phases[0].banners, (std::map<std::string, long long> { { "admob", 2 } }));
    EXPECT_EQ(tally.phases[0].shown, (std::map<std::string, long long> { { "unity", 1 } }));
    EXPECT_EQ(tally.phases[1].name, "race");
    EXPECT_EQ(tally.phases[1].shown, (std::map<std::string, long long> { { "unity", 1 } }));
    EXPECT_TRUE(tally.phases[1].banners.empty());
}

TEST(SessionSummary, CountsPerNetworkFormatLabelAndPhase)
{
    Trace t;
    record_session(t);
    expect_counts(tally_trace(t));
}

// The running totals come to the same counts when the trace keeps almost nothing of the session.
TEST(SessionSummary, RunningTotalsOutlastTheTracesWindow)
{
    Trace t(TraceLimits { .requests = 1, .events = 2 });
    TraceTotals totals(t);
    t.add_listener(totals);
    record_session(t);
    ASSERT_GT(t.requests().dropped(), 0u);
    ASSERT_GT(t.events().dropped(), 0u);
    expect_counts(totals.tally());
}

// A reader of the printed summary finds the networks that showed ads apart from the requests that showed
// nothing or are still open, and the fills of requests apart from the loads a network made ahead of any.
TEST(SessionSummary, ThePrintedLinesKeepOutcomesApartFromNetworksAndFillsApartFromPreloads)
{
    Trace t;
    int shown = t.begin_request("MainMenu", AdSystem::Placement, { "admob" });
    t.step(shown, AdNetwork::AdMob, "", "", "show", "banner");
    t.shown(shown, AdNetwork::AdMob);
    t.nothing_shown(t.begin_request("MainMenu", AdSystem::Placement, {}), "held back");
    t.begin_request("MainMenu", AdSystem::Placement, {});
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = shown, .name = "loaded",
        .args = { { "format", "banner" } } });
    for (int i = 0; i < 3; ++i) // the banner reloads on its own
        t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .name = "loaded", .args = { { "format", "banner" } } });
    std::ostringstream out;
    print_trace_tally(out, tally_trace(t));
    const auto text = out.str();
    EXPECT_NE(text.find("    MainMenu: 3 (shown by admob 1; nothing shown 1; still open 1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    admob       banner               1      1         0         3"), std::string::npos) << text;
}

}
