// What each ad system records in the trace: the latest request of a label, with the networks it asked, the
// answers, the actions and the outcome, played on the scenario fixtures' games.

#include <pitstop/sim/Scenario.h>
#include <pitstop/sim/ScenarioRunner.h>
#include <pitstop/sim/Simulation.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace pitstop;

// "system [order]: network question answer action, ... => shown NET | none WHY"
std::string describe(const AdRequest& r)
{
    std::string out(system_word(r.system));
    out += " [";
    // The separator goes before each entry but the first, so an empty order prints as "[]".
    for (std::size_t i = 0; i < r.order.size(); ++i)
        out += (i ? " " : "") + r.order[i];
    out += "]:";
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const auto& s = r.steps[i];
        out += (i ? ", " : " ") + std::string(network_word(s.network));
        // The answer is printed only along with a question; a step without one shows just its
        // network and action.
        if (!s.question.empty())
            out += " " + s.question + " " + s.answer;
        out += " " + s.action;
    }
    // Tested first because an open request may have neither a network nor a reason yet, and would
    // otherwise read as "none" with nothing after it.
    if (!r.finished)
        out += " => open";
    else if (r.shown_by)
        out += " => shown " + std::string(network_word(*r.shown_by));
    else
        out += " => none " + r.why_none;
    return out;
}

// One script and the description expected of its last request. The name also becomes the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct RecordingCase {
    const char* name;
    const char* folder; // under tests/scenarios
    const char* script;
    const char* label;
    const char* expected;
};

class TraceRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(TraceRecording, RecordsTheLatestRequest)
{
    const auto& c = GetParam();
    Scenario scenario;
    ASSERT_FALSE(parse_scenario(c.name, c.script, scenario));
    Simulation sim;
    std::ostringstream out, err;
    auto outcome = ScenarioRunner(out, err).run(
        scenario, sim, std::string(PITSTOP_SOURCE_DIR "/tests/scenarios/") + c.folder, RunnerOptions {});
    // A stopped run and a failed expectation are separate outcomes; both are ruled out before the
    // trace is read, so a wrong description cannot come from a script that broke off halfway.
    ASSERT_FALSE(outcome.stopped) << err.str();
    ASSERT_EQ(outcome.failed, 0) << out.str() << err.str();
    // Only the last request with the label is described. Where a script asks twice, as
    // main_menu_cached does by showing the panel again, the first request goes unchecked.
    const auto* request = sim.trace().latest(c.label);
    ASSERT_NE(request, nullptr) << c.label;
    EXPECT_EQ(describe(*request), c.expected);
    // Equality is allowed because a request can begin and end within one frame.
    EXPECT_GE(request->end.frame, request->start.frame);
}

// In the first case admob has no load and unity is not ready, so the walk reaches applovin, which
// the script fills; chartboost is in the order but is never asked. An empty order marks requests
// that ended before a network was asked: held back, offline, probe failed or not set up. The order
// lists networks, not questions, so server_rewarded_falls_back can ask unity twice.
// main_menu_first_visit and main_menu_cached belong together: the first showing is held back, and
// the second gets an ad.
const RecordingCase kCases[] = {
    { "walk_remote_order", "placement", R"(game game
pref set AdsShow int 1
remote AdPriority0 1
remote AdPriority1 2
remote AdPriority2 3
remote AdPriority3 0
sdk applovin interstitial fill
load StartUp
frames 2
load Race
frames 1
show Canvas/GameOverPanel
wait 1
)",
        "GameEnd",
        "placement [admob unity applovin chartboost]: admob ready? no load, unity ready? no skip, applovin ready? yes "
        "show => shown applovin" },
    { "main_menu_cached", "placement", R"(game game
pref set AdsShow int 1
remote CB_promotion true
sdk chartboost MainMenuEnd cached
load StartUp
frames 2
load MainMenu
frames 1
show Canvas/MenuPanel
wait 1
hide Canvas/MenuPanel
show Canvas/MenuPanel
wait 1
)",
        "MainMenu", "placement [chartboost admob]: chartboost cached? yes show => shown chartboost" },
    { "main_menu_first_visit", "placement", R"(game game
pref set AdsShow int 1
load StartUp
frames 2
load MainMenu
frames 1
show Canvas/MenuPanel
wait 1
)",
        "MainMenu", "placement []: => none held back" },
    { "main_menu_nothing_cached", "placement", R"(game game
pref set AdsShow int 1
remote CB_promotion true
load StartUp
frames 2
load MainMenu
frames 1
show Canvas/MenuPanel
wait 1
hide Canvas/MenuPanel
show Canvas/MenuPanel
wait 1
)",
        "MainMenu",
        "placement [chartboost admob]: chartboost cached? no cache, admob ready? no load => none nobody ready" },
    { "placement_offline", "placement", R"(game game
pref set AdsShow int 1
load StartUp
frames 2
load Race
frames 1
net none
show Canvas/GameOverPanel
wait 1
)",
        "GameEnd", "placement []: => none offline" },
    { "placement_probe_lost", "placement", R"(game game
pref set AdsShow int 1
load StartUp
frames 2
load Race
frames 1
ping lost
show Canvas/GameOverPanel
wait 20
)",
        "GameEnd", "placement []: => none probe failed" },
    { "server_rewarded_falls_back", "ads-server", R"(game game
sdk unity video ready
serve /ads.json file docs/three_apps.json
load StartUp
wait 3
call Ads#AdsCallingManager.ShowRewardedAd
)",
        "ShowRewardedAd",
        "server [admob unity]: admob ready? no skip, unity ready? no skip, unity ready? yes show => shown unity" },
    { "server_static_alternates", "ads-server", R"(game game
sdk admob interstitial fill
serve /ads.json file docs/three_apps.json
load StartUp
wait 3
call Ads#AdsCallingManager.ShowStaticAd
call Ads#AdsCallingManager.ShowStaticAd
)",
        "ShowStaticAd", "server [unity admob]: unity ready? no skip, admob ready? no skip => none nobody ready" },
    { "server_before_setup", "ads-server", R"(game game
load StartUp
frames 1
call Ads#AdsCallingManager.ShowVideoAd
)",
        "ShowVideoAd", "server []: => none not set up" },
    { "direct_unity_not_ready", "placement", R"(game game
load StartUp
frames 2
load Commands
frames 2
call Canvas/Buttons#ShowAds_GT.ShowUnity
)",
        "ShowUnity", "direct [unity]: unity ready? no skip => none nobody ready" },
    { "direct_chartboost_cached", "placement", R"(game game
sdk chartboost MainMenuEnd cached
load StartUp
frames 2
load Commands
frames 2
call Canvas/Buttons#ShowAds_GT.ChartBoostMMEnd
)",
        "ChartBoostMMEnd", "direct [chartboost]: chartboost cached? yes show => shown chartboost" },
    { "store_applovin_fallback", "store", R"(game game
sdk unity rewardedVideo unready
sdk applovin rewarded fill
load Boot
frames 2
load Store
frames 2
press Canvas/MainControl/FreeCoins
press Canvas/WatchVideoScreen/VideoStore/Tier1/Watch
)",
        "ShowRewardedAd",
        "store [unity applovin]: unity ready? no skip, applovin ready? yes show => shown applovin" },
    { "store_offline", "store", R"(game game
load Boot
frames 1
load Store
frames 2
press Canvas/MainControl/FreeCoins
net none
press Canvas/WatchVideoScreen/VideoStore/Tier0/Watch
)",
        "ShowRewardedAd", "store []: => none offline" },
};

// Names each test after its case instead of its index, so a failure points straight to the row in
// the table.
INSTANTIATE_TEST_SUITE_P(Systems, TraceRecording, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });

TEST(TraceRecording, RequestIdsAndTheClockContinueAcrossARestart)
{
    Scenario scenario;
    // Both halves take the same steps around the restart. Ids or clocks that began again would
    // therefore come out no higher the second time.
    ASSERT_FALSE(parse_scenario("restart", R"(game game
load StartUp
frames 2
load Commands
frames 2
call Canvas/Buttons#ShowAds_GT.ShowUnity
restart
load StartUp
frames 2
load Commands
frames 2
call Canvas/Buttons#ShowAds_GT.ShowUnity
)",
        scenario));
    Simulation sim;
    std::ostringstream out, err;
    ScenarioRunner(out, err).run(scenario, sim, PITSTOP_SOURCE_DIR "/tests/scenarios/placement", RunnerOptions {});
    // Holds pointers into the trace's own requests, which stay good here because nothing is
    // recorded after the run.
    std::vector<const AdRequest*> shows;
    for (const auto& r : sim.trace().requests())
        if (r.label == "ShowUnity")
            shows.push_back(&r);
    // Exactly two, one from each side of the restart: the earlier request must survive it, and the
    // call after it must be recorded. This also guards the two indexes used below.
    ASSERT_EQ(shows.size(), 2u);
    // The comparisons are strict and follow the trace's own order, so the later request must have
    // the higher id, time and frame.
    EXPECT_LT(shows[0]->id, shows[1]->id);
    EXPECT_LT(shows[0]->start.real_time, shows[1]->start.real_time);
    EXPECT_LT(shows[0]->start.frame, shows[1]->start.frame);
}

}
