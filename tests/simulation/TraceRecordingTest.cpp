// What each ad system records in the trace: the latest request of a label, with the networks it asked, the
// answers, the actions and the outcome, played on the scenario fixtures' games.

#include <pitstop/scenario/Scenario.h>
#include <pitstop/scenario/ScenarioRunner.h>
#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace pitstop;

// "system [order]: network question answer action, ... => shown NET | none WHY"
std::string describe(const AdRequest& r)
{
    std::string out(system_word(r.system));
    out += " [";
    // The first name gets no space before it, so an empty order prints as bare brackets and a
    // request without steps reads "placement []: => none offline".
    for (std::size_t i = 0; i < r.order.size(); ++i)
        out += (i ? " " : "") + r.order[i];
    out += "]:";
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const auto& s = r.steps[i];
        out += (i ? ", " : " ") + std::string(network_word(s.network));
        // A step that asked nothing prints just its network and action; its answer is left out
        // together with the question.
        if (!s.question.empty())
            out += " " + s.question + " " + s.answer;
        out += " " + s.action;
    }
    // The open state is tested first, so an expected text ending in "shown" or "none" also proves
    // that the request was finished. After that a network that showed wins over a reason for
    // showing none.
    if (!r.finished)
        out += " => open";
    else if (r.shown_by)
        out += " => shown " + std::string(network_word(*r.shown_by));
    else
        out += " => none " + r.why_none;
    return out;
}

// "name(arg=value, ...)" of every event of these kinds, tied to `request` unless it is -1.
std::string describe_events(const Trace& trace, std::initializer_list<TraceKind> kinds, int request = -1)
{
    std::string out;
    for (const auto& e : trace.events()) {
        // The default of -1 switches the request filter off, as does any negative number. The
        // kinds are matched as a set: the result keeps the order of the trace, not the order in
        // which the caller lists them, and the exact comparisons below depend on that.
        if (std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end() || (request >= 0 && e.request != request))
            continue;
        // The network is optional and goes before the name, as in "applovin
        // opened(format=rewarded)". An event without arguments still gets its parentheses, as in
        // "app start()".
        out += (out.empty() ? "" : "; ") + (e.network ? std::string(network_word(*e.network)) + " " : "") + e.name + "(";
        for (std::size_t i = 0; i < e.args.size(); ++i)
            out += (i ? ", " : "") + e.args[i].first + "=" + e.args[i].second;
        out += ")";
    }
    return out;
}

// Runs a script to its end on one of the scenario fixtures and hands the finished simulation to
// the caller. Requests and events are read out of its trace afterwards, so the caller has to keep
// the returned pointer alive for as long as it looks at them.
std::unique_ptr<Simulation> play(const std::string& folder, const std::string& script)
{
    auto parsed = parse_scenario(folder, script);
    // These checks are EXPECT and not ASSERT because a gtest ASSERT returns without a value and
    // cannot be used in a function that returns one. The message is only evaluated on failure, so
    // error() is not asked of a scenario that parsed.
    EXPECT_TRUE(parsed) << parsed.error();
    // After a parse error an empty scenario is played instead, so the function still returns a
    // simulation and the test that called it goes on with its own checks.
    Scenario scenario = parsed ? *parsed : Scenario {};
    auto sim = std::make_unique<Simulation>();
    std::ostringstream out, err;
    // The path is joined as adjacent string literals, so PITSTOP_SOURCE_DIR has to be defined as a
    // quoted string.
    auto outcome = ScenarioRunner(out, err).run(
        scenario, *sim, std::string(PITSTOP_SOURCE_DIR "/tests/scenarios/") + folder, RunnerOptions {});
    // A run that stopped and a run with failed steps are reported apart. Either one fails the
    // test, with the runner's own output as the explanation, but the simulation is returned all
    // the same.
    EXPECT_FALSE(outcome.stopped) << err.str();
    EXPECT_EQ(outcome.failed, 0) << out.str() << err.str();
    return sim;
}

// One script and the exact text that describe() has to give for the latest request of one label.
struct RecordingCase {
    // This becomes the last part of the gtest name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    const char* folder; // under tests/scenarios
    // A std::string, unlike its neighbours, because the scripts are put together from the shared
    // fragments below.
    std::string script;
    const char* label;
    const char* expected;
};

class TraceRecording : public testing::TestWithParam<RecordingCase> {};

TEST_P(TraceRecording, RecordsTheLatestRequest)
{
    const auto& c = GetParam();
    auto sim = play(c.folder, c.script);
    // When a script makes several requests with one label, the last one counts:
    // server_static_alternates calls ShowStaticAd twice, and its expected text describes the
    // second call.
    const auto* request = sim->trace().latest(c.label);
    ASSERT_NE(request, nullptr) << c.label;
    EXPECT_EQ(describe(*request), c.expected);
    // Equality is allowed, since a request may start and end within one frame.
    EXPECT_GE(request->end.frame, request->start.frame);
}

// The placement fixture's game with the "AdsShow" flag set, at the race and at the main menu.
const std::string kRace = "game game\npref set AdsShow int 1\nload StartUp\nframes 2\nload Race\nframes 1\n";
// Unlike kRace this has no game or pref line, so a case can write those itself and put its sdk and
// remote lines before the first load.
const std::string kMenu = "load StartUp\nframes 2\nload MainMenu\nframes 1\n";
// The run's first main-menu visit only counts; the second one asks.
const std::string kSecondMenuVisit = "show Canvas/MenuPanel\nwait 1\nhide Canvas/MenuPanel\nshow Canvas/MenuPanel\nwait 1\n";
// No game line here either, which lets the restart test below play the fragment twice in one
// script.
const std::string kCommands = "load StartUp\nframes 2\nload Commands\nframes 2\n";
// Ends with the press on FreeCoins, after which the cases go on to a tier's Watch button on the
// video screen.
const std::string kStore = "load Boot\nframes 2\nload Store\nframes 2\npress Canvas/MainControl/FreeCoins\n";

// The table must stay below the fragments: objects in one source file are initialised from top to
// bottom, and these entries copy the strings. In walk_remote_order the priorities 1, 2, 3, 0 give
// the order admob, unity, applovin, chartboost; applovin is the first to answer yes, so chartboost
// stands in the order but has no step. A network may also have two steps, as unity does in
// server_rewarded_falls_back, where the second question gets a different answer.
const RecordingCase kCases[] = {
    { "walk_remote_order", "placement",
        "remote AdPriority0 1\nremote AdPriority1 2\nremote AdPriority2 3\nremote AdPriority3 0\n"
        "sdk applovin interstitial fill\n" + kRace + "show Canvas/GameOverPanel\nwait 1\n",
        "GameEnd",
        "placement [admob unity applovin chartboost]: admob ready? no load, unity ready? no skip, applovin ready? yes "
        "show => shown applovin" },
    { "main_menu_cached", "placement",
        "game game\npref set AdsShow int 1\nremote CB_promotion true\nsdk chartboost MainMenuEnd cached\n" + kMenu
            + kSecondMenuVisit,
        "MainMenu", "placement [chartboost admob]: chartboost cached? yes show => shown chartboost" },
    { "main_menu_first_visit", "placement",
        "game game\npref set AdsShow int 1\n" + kMenu + "show Canvas/MenuPanel\nwait 1\n", "MainMenu",
        "placement []: => none held back" },
    { "main_menu_nothing_cached", "placement",
        "game game\npref set AdsShow int 1\nremote CB_promotion true\n" + kMenu + kSecondMenuVisit, "MainMenu",
        "placement [chartboost admob]: chartboost cached? no cache, admob ready? no load => none nobody ready" },
    { "placement_offline", "placement", kRace + "net none\nshow Canvas/GameOverPanel\nwait 1\n", "GameEnd",
        "placement []: => none offline" },
    // The menu is left before its probe's 0.3 s are up: the flow ends with the scene, and so does its request.
    { "main_menu_left_before_the_probe", "placement",
        "game game\npref set AdsShow int 1\n" + kMenu + "show Canvas/MenuPanel\nframes 2\nload Race\nframes 1\n",
        "MainMenu", "placement []: => none scene left" },
    { "restart_under_a_flow", "placement",
        "game game\npref set AdsShow int 1\n" + kMenu + "show Canvas/MenuPanel\nframes 2\nrestart\nframes 1\n",
        "MainMenu", "placement []: => none app quit" },
    { "placement_probe_lost", "placement", kRace + "ping lost\nshow Canvas/GameOverPanel\nwait 20\n", "GameEnd",
        "placement []: => none probe failed" },
    { "server_rewarded_falls_back", "ads-server",
        "game game\nsdk unity video ready\nserve /ads.json file docs/three_apps.json\nload StartUp\nwait 3\n"
        "call Ads#AdsCallingManager.ShowRewardedAd\n",
        "ShowRewardedAd",
        "server [admob unity]: admob ready? no skip, unity ready? no skip, unity ready? yes show => shown unity" },
    { "server_static_alternates", "ads-server",
        "game game\nsdk admob interstitial fill\nserve /ads.json file docs/three_apps.json\nload StartUp\nwait 3\n"
        "call Ads#AdsCallingManager.ShowStaticAd\ncall Ads#AdsCallingManager.ShowStaticAd\n",
        "ShowStaticAd", "server [unity admob]: unity ready? no skip, admob ready? no skip => none nobody ready" },
    { "server_before_setup", "ads-server",
        "game game\nload StartUp\nframes 1\ncall Ads#AdsCallingManager.ShowVideoAd\n", "ShowVideoAd",
        "server []: => none not set up" },
    { "direct_unity_not_ready", "placement", "game game\n" + kCommands + "call Canvas/Buttons#ShowAds_GT.ShowUnity\n",
        "ShowUnity", "direct [unity]: unity ready? no skip => none nobody ready" },
    { "direct_chartboost_cached", "placement",
        "game game\nsdk chartboost MainMenuEnd cached\n" + kCommands + "call Canvas/Buttons#ShowAds_GT.ChartBoostMMEnd\n",
        "ChartBoostMMEnd", "direct [chartboost]: chartboost cached? yes show => shown chartboost" },
    { "store_applovin_fallback", "store",
        "game game\nsdk unity rewardedVideo unready\nsdk applovin rewarded fill\n" + kStore
            + "press Canvas/WatchVideoScreen/VideoStore/Tier1/Watch\n",
        "ShowRewardedAd",
        "store [unity applovin]: unity ready? no skip, applovin ready? yes show => shown applovin" },
    { "store_offline", "store", "game game\n" + kStore + "net none\npress Canvas/WatchVideoScreen/VideoStore/Tier0/Watch\n",
        "ShowRewardedAd", "store []: => none offline" },
};

// Each case runs under its own name, for example
// Systems/TraceRecording.RecordsTheLatestRequest/store_offline, so a single one can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Systems, TraceRecording, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });

// The same play before and after a restart has to leave two requests in one trace, the later one
// with the higher id, time and frame.
TEST(TraceRecording, RequestIdsAndTheClockContinueAcrossARestart)
{
    Scenario scenario;
    const std::string show = kCommands + "call Canvas/Buttons#ShowAds_GT.ShowUnity\n";
    auto sim = play("placement", "game game\n" + show + "restart\n" + show);
    std::vector<const AdRequest*> shows;
    for (const auto& r : sim->trace().requests())
        if (r.label == "ShowUnity")
            shows.push_back(&r);
    // One request per launch. Fewer would mean that the restart dropped the first run's records,
    // and the indexing below needs both.
    ASSERT_EQ(shows.size(), 2u);
    // The comparisons are strict, so an id, clock or frame count that started again from the same
    // value after the restart would fail here.
    EXPECT_LT(shows[0]->id, shows[1]->id);
    EXPECT_LT(shows[0]->start.real_time, shows[1]->start.real_time);
    EXPECT_LT(shows[0]->start.frame, shows[1]->start.frame);
}

TEST(TraceEvents, ShowEventsAnswerTheRequestAndTheRewardIsCredited)
{
    auto sim = play("store",
        "game game\nsdk unity rewardedVideo unready\nsdk applovin rewarded fill\n" + kStore
            + "press Canvas/WatchVideoScreen/VideoStore/Tier1/Watch\nframes 3\n");
    const auto* request = sim->trace().latest("ShowRewardedAd");
    ASSERT_NE(request, nullptr);
    // Filtering by the request's id shows that each of these events was tied to the request that
    // caused the show. The comparison is of the whole text, so an extra event or another order
    // fails too.
    EXPECT_EQ(describe_events(sim->trace(), { TraceKind::Sdk }, request->id),
        "applovin opened(format=rewarded); applovin video began(format=rewarded); applovin video stopped(format=rewarded); "
        "applovin reward(format=rewarded, amount=10, currency=coins); applovin closed(format=rewarded)");
    // The credit is looked up without a request id. The network reports an amount of 10 while 50
    // coins are credited, so the sum paid is not the network's amount. Asking for purchases as
    // well shows that none was recorded.
    EXPECT_EQ(describe_events(sim->trace(), { TraceKind::Reward, TraceKind::Purchase }),
        "credited(tier=1, watched=1, coins=50, balance=50)");
}

TEST(TraceEvents, DownloadsSetUpAndRunStructure)
{
    auto sim = play("ads-server",
        "game game\nsdk admob interstitial nofill\nserve /ads.json file docs/three_apps.json\nload StartUp\nwait 3\n");
    const auto& trace = sim->trace();
    auto downloads = describe_events(trace, { TraceKind::Download });
    // Only the start of the argument and the end of the address are checked, which leaves the host
    // open. The setup checks below leave the ids open in the same way.
    EXPECT_NE(downloads.find("http(url="), std::string::npos) << downloads;
    EXPECT_NE(downloads.find("/ads.json, status=200"), std::string::npos) << downloads;
    auto setup = describe_events(trace, { TraceKind::Setup });
    EXPECT_NE(setup.find("admob initialised(app id="), std::string::npos) << setup;
    EXPECT_NE(setup.find("unity initialised(game id="), std::string::npos) << setup;
    auto loads = describe_events(trace, { TraceKind::Sdk });
    EXPECT_NE(loads.find("admob failed to load(format=interstitial, reason=No fill)"), std::string::npos) << loads;
    auto run = describe_events(trace, { TraceKind::Run });
    // rfind with position 0 can only match at the very start, so this is a "starts with" test: the
    // launch comes first, then the script's first line as a command.
    EXPECT_EQ(run.rfind("app start(); command(line=1, text=game game)", 0), 0u) << run;
    EXPECT_NE(run.find("scene load(scene=StartUp)"), std::string::npos) << run;
}

// An `sdk mid-walk` change is recorded as part of the walk whose question set it off, after that question, with
// the network's readiness before and after; the walk's next question sees the new readiness.
TEST(TraceEvents, AMidWalkChangeIsRecordedWithTheWalkThatAskedFirst)
{
    auto sim = play("placement",
        "sdk applovin interstitial nofill\n" + kRace + "sdk mid-walk applovin ready\nshow Canvas/PausePanel\nwait 1\n");
    const auto* request = sim->trace().latest("Pause");
    ASSERT_NE(request, nullptr);
    // Again a prefix test: what follows the opening is left open, but nothing from the networks
    // may come before the change within this request.
    EXPECT_EQ(describe_events(sim->trace(), { TraceKind::Sdk }, request->id).rfind(
                  "applovin mid-walk(format=interstitial, was=unready, now=ready, after=unity); applovin opened", 0),
        0u)
        << describe_events(sim->trace(), { TraceKind::Sdk }, request->id);
    // Stops the test before the two steps are indexed.
    ASSERT_GE(request->steps.size(), 2u);
    EXPECT_EQ(request->steps[0].world, "no");
    // Applovin began the scene with no fill; its question finds it ready because the change was
    // applied before it was asked.
    EXPECT_EQ(request->steps[1].world, "yes");
    const auto& events = sim->trace().events();
    auto change = std::find_if(events.begin(), events.end(), [](const TraceEvent& e) { return e.name == "mid-walk"; });
    ASSERT_NE(change, events.end());
    // Steps and events are numbered on one scale, so the change can be placed strictly between the
    // first question and the second.
    EXPECT_GT(change->at.order, request->steps[0].at.order);
    EXPECT_LT(change->at.order, request->steps[1].at.order);
}

}
