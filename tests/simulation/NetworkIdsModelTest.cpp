// The network-ids model against set-ups a faulty game would make: on the placement fixture's start-up scene
// (its configuration component names "lovin-key", "cb-app", "cb-signature", "ca-app-pub-1~1", "1234567"), a
// set-up event with the ids given; the game's own set-ups find nothing.

#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/Simulation.h>

#include "ModelFinding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace pitstop;

struct IdsCase {
    const char* name;
    std::vector<std::string> prefs;
    AdNetwork network;
    const char* event;
    std::vector<std::pair<std::string, std::string>> args;
    const char* evidence; // empty: nothing found
};

class NetworkIds : public testing::TestWithParam<IdsCase> {};

TEST_P(NetworkIds, EachSdkGetsTheIdTheRulesGive)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/placement");
    session.check_invariants();
    for (const auto& line : c.prefs)
        ASSERT_TRUE(session.execute(line)) << line;
    for (std::string line : { "game game", "load StartUp", "frames 2" })
        ASSERT_TRUE(session.execute(line)) << line;
    session.simulation().trace().event({ .kind = TraceKind::Setup, .network = c.network, .name = c.event, .args = c.args });
    expect_finding(session, "network ids", c.evidence);
}

INSTANTIATE_TEST_SUITE_P(SetUps, NetworkIds, testing::Values(
    IdsCase { "AppLovinConfiguredKey", {}, AdNetwork::AppLovin, "initialised", { { "sdk key", "lovin-key" } }, "" },
    IdsCase { "AppLovinAnotherKey", {}, AdNetwork::AppLovin, "initialised", { { "sdk key", "cb-app" } },
        "applovin was set up with sdk key \"cb-app\"; the rules give \"lovin-key\"" },
    IdsCase { "ChartboostSignatureSwapped", {}, AdNetwork::Chartboost, "ids",
        { { "app id", "cb-app" }, { "app signature", "cb-app" } }, "app signature \"cb-app\"" },
    IdsCase { "UnityConfiguredId", {}, AdNetwork::Unity, "initialised", { { "game id", "1234567" } }, "" },
    IdsCase { "UnityDefaultWithNothingStored", {}, AdNetwork::Unity, "initialised", { { "game id", "7654321" } }, "" },
    IdsCase { "UnityDefaultWhileAnIdIsStored", { "pref set UnityAdIds string 3333333" }, AdNetwork::Unity, "initialised",
        { { "game id", "7654321" } }, "unity was set up with game id \"7654321\"; the rules give \"1234567\" or \"3333333\"" },
    IdsCase { "UnityStoredId", { "pref set UnityAdIds string 3333333" }, AdNetwork::Unity, "initialised",
        { { "game id", "3333333" } }, "" },
    IdsCase { "AdMobTestAppWhileAnIdIsStored", { "pref set AdmobAppIds string ca-app-pub-9~9" }, AdNetwork::AdMob,
        "initialised", { { "app id", "ca-app-pub-3940256099942544~5224354917" } }, "\"ca-app-pub-9~9\" or \"ca-app-pub-1~1\"" }),
    [](const auto& info) { return std::string(info.param.name); });

}
