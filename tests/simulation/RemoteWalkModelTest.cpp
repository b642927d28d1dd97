// The remote walk model against a game that slips: on the placement fixture (two game-end callers in the
// race), walks from the remote order the configuration read when it was made; a game that walks another
// order is found, the game's own walks are not.

#include <pitstop/ads/placement/AdsCallerGT.h>
#include <pitstop/ads/placement/AdsIds_GT.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/Simulation.h>

#include "ModelFinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

struct WalkCase {
    const char* name;
    std::vector<std::string> world;         // before the start-up scene loads
    std::function<void(Engine&)> game;      // what the faulty game does once the race has loaded
    std::vector<std::string> race;          // in the race
    const char* evidence;                   // a part of the finding; empty: nothing found
};

class RemoteWalks : public testing::TestWithParam<WalkCase> {};

TEST_P(RemoteWalks, FollowTheOrderReadWhenTheConfigurationWasMade)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/placement");
    session.check_invariants();
    std::vector<std::string> lines { "game game", "pref set AdsShow int 1" };
    lines.insert(lines.end(), c.world.begin(), c.world.end());
    lines.insert(lines.end(), { "load StartUp", "frames 2", "load Race", "frames 1" });
    for (const auto& line : lines)
        ASSERT_TRUE(session.execute(line)) << line;
    if (c.game)
        c.game(session.simulation().engine());
    // A finding stops the session at the command that met it.
    for (const auto& line : c.race)
        if (!session.execute(line))
            break;
    expect_finding(session, "remote walk", c.evidence);
}

const std::vector<std::string> game_end { "show Canvas/GameOverPanel", "wait 1" };

INSTANTIATE_TEST_SUITE_P(Slips, RemoteWalks, testing::Values(
    WalkCase { "TheRemoteOrder", { "remote AdPriority0 3", "remote AdPriority1 2", "sdk unity default ready" }, {}, game_end, "" },
    // The world's settings changed after the configuration read them: the walk keeps the order it was given.
    WalkCase { "SettingsChangedLater", {}, {}, { "remote AdPriority0 3", "show Canvas/GameOverPanel", "wait 1" }, "" },
    WalkCase { "OfflineAtTheStartTakesTheDefaults", { "net none", "remote AdPriority0 3" }, {},
        { "net wifi", "show Canvas/GameOverPanel", "wait 1" }, "" },
    WalkCase { "BothCallersWalkOnce", {}, {},
        { "show Canvas/GameOverPanel", "wait 1", "show Canvas/Checkpoint", "wait 1", "hide Canvas/GameOverPanel",
            "sdk unity default ready", "show Canvas/GameOverPanel", "wait 1" }, "" },
    WalkCase { "AnOrderTheRemoteSettingsDidNotGive", {}, [](Engine& e) { e.globals<AdsIdsGlobals>().AdPriority1 = 3; },
        game_end, "GameEnd request 1 asked applovin (no), unity (no), applovin (no)" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteWalkModel, FindsACallerThatWalksAgainAfterFindingNothing)
{
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/placement");
    session.check_invariants();
    for (const char* line : { "game game", "pref set AdsShow int 1", "load StartUp", "frames 2", "load Race", "frames 1",
             "show Canvas/GameOverPanel", "wait 1", "hide Canvas/GameOverPanel", "show Canvas/Checkpoint", "wait 1",
             "hide Canvas/Checkpoint" })
        ASSERT_TRUE(session.execute(line)) << line;
    ASSERT_FALSE(session.invariants()->violation());
    // Both callers found nothing and stand at 4; one put back to the first slot walks again.
    ASSERT_TRUE(session.execute("expect field Canvas/GameOverPanel#AdsCallerGT.count 4"));
    auto* panel = session.simulation().engine().find("Canvas/GameOverPanel");
    ASSERT_TRUE(panel);
    panel->get_component<AdsCallerGT>()->count = 0;
    for (const char* line : { "show Canvas/GameOverPanel", "wait 1" })
        if (!session.execute(line))
            break;
    expect_finding(session, "remote walk", "a walk from position 4 is not that walk");
}

}
