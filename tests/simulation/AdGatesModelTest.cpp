// The ad gates model against a game that slips: on the placement fixture, a fresh player's placements stay
// ad-free until the first race has ended and the first main-menu visit of each run stays ad-free; a game
// that lets a visit through, or loses the flag or the count, is found.

#include <pitstop/ads/placement/AdsIds_GT.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include "ModelFinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

struct GateCase {
    const char* name;
    std::vector<std::string> before;      // after the start-up scene has loaded
    std::function<void(Simulation&)> game; // what the faulty game does then; empty: nothing
    std::vector<std::string> after;
    const char* evidence;                  // a part of the finding; empty: nothing found
};

class AdGates : public testing::TestWithParam<GateCase> {};

TEST_P(AdGates, KeepAdsFromANewPlayer)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/placement");
    session.check_invariants();
    for (const char* line : { "game game", "sdk admob interstitial fill", "sdk unity default ready", "load StartUp", "frames 2" })
        ASSERT_TRUE(session.execute(line)) << line;
    for (const auto& line : c.before)
        ASSERT_TRUE(session.execute(line)) << line;
    if (c.game)
        c.game(session.simulation());
    // A finding stops the session at the command that met it.
    for (const auto& line : c.after)
        if (!session.execute(line))
            break;
    expect_finding(session, "ad gates", c.evidence);
}

const std::vector<std::string> race_end { "load Race", "frames 1", "show Canvas/GameOverPanel", "wait 1",
    "hide Canvas/GameOverPanel" };
std::vector<std::string> then(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<std::string> menu_twice { "load MainMenu", "frames 1", "show Canvas/MenuPanel", "wait 1",
    "hide Canvas/MenuPanel", "show Canvas/MenuPanel", "wait 1" };

INSTANTIATE_TEST_SUITE_P(Slips, AdGates, testing::Values(
    GateCase { "AFreshPlayerThenTheNextRun", then(race_end, { "restart", "load StartUp", "frames 2" }), {}, menu_twice, "" },
    GateCase { "AVisitShownAgainBeforeItEnded", then(race_end, { "restart", "load StartUp", "frames 2", "load MainMenu",
        "frames 1", "show Canvas/MenuPanel", "frames 2", "hide Canvas/MenuPanel", "show Canvas/MenuPanel" }), {},
        { "wait 2", "hide Canvas/MenuPanel", "show Canvas/SelectionPanel", "wait 1" }, "" },
    GateCase { "TheFirstMenuVisitLetThrough", then(race_end, { "restart", "load StartUp", "frames 2" }),
        [](Simulation& s) { s.engine().globals<AdsIdsGlobals>().adsCount = 1; }, menu_twice,
        "MainMenu request 2 went on to the networks with \"AdsShow\" set and adsCount 0; the rules hold it back" },
    GateCase { "TheFlagLostAtTheRestart", then(race_end, { "restart" }),
        [](Simulation& s) { (void)s.prefs().delete_key("AdsShow"); }, { "load StartUp", "frames 2", "load MainMenu",
            "frames 1", "show Canvas/SelectionPanel", "wait 1" },
        "Selection request 2 was held back with \"AdsShow\" set" }),
    [](const auto& info) { return std::string(info.param.name); });

}
