// The network-ids model against set-ups a faulty game would make: on the placement fixture's start-up scene
// (its configuration component names "lovin-key", "cb-app", "cb-signature", "ca-app-pub-1~1", "1234567"), a
// set-up event with the ids given; the game's own set-ups find nothing. AdMob's ad units also on the server
// fixture, whose dispatcher applies the entry the document stores (its units decode to AdMob's test units) or
// what an earlier run stored.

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

// AdMob's ad units: the fixture's own set-ups (the placement adapter's banner "ca-banner" and interstitial
// "ca-interstitial", the dispatcher's three units) run first and find nothing; then a unit given as a faulty
// game would, or the one stored under `unit_key` as the model's test reads it.
struct UnitCase {
    const char* name;
    const char* fixture;
    std::vector<std::string> lines;
    const char* format;
    std::string unit;
    const char* unit_key; // non-empty: the unit is the text stored under this key
    const char* evidence;
};

const std::vector<std::string> placement_start { "game game", "load StartUp", "frames 2" };
const std::vector<std::string> server_fetch { "game game", "serve /ads.json file docs/three_apps.json", "load StartUp",
    "frames 3" };
// An earlier run's "BundleId" passes the check, the document has no entry for this app: nothing else is stored.
const std::vector<std::string> server_nothing_stored { "game game", "pref set BundleId string com.example.racer",
    "serve /ads.json file docs/other_apps.json", "load StartUp", "frames 3" };

std::vector<std::string> then(std::vector<std::string> lines, std::initializer_list<const char*> more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

class AdUnits : public testing::TestWithParam<UnitCase> {};

TEST_P(AdUnits, AdMobGetsTheUnitTheRulesGive)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.set_base(std::string(PITSTOP_SOURCE_DIR "/tests/scenarios/") + c.fixture);
    session.check_invariants();
    for (const auto& line : c.lines)
        ASSERT_TRUE(session.execute(line)) << line;
    const auto& found = session.invariants()->violation();
    ASSERT_FALSE(found) << found->name << ": " << found->evidence;
    const std::string unit = *c.unit_key ? session.simulation().prefs().get_string(c.unit_key) : c.unit;
    ASSERT_FALSE(unit.empty() && *c.unit_key) << c.unit_key << " is not stored";
    session.simulation().trace().event({ .kind = TraceKind::Setup, .network = AdNetwork::AdMob, .name = "ad unit",
        .args = { { "format", c.format }, { "unit id", unit } } });
    expect_finding(session, "network ids", c.evidence);
}

constexpr const char* test_interstitial = "ca-app-pub-3940256099942544/1033173712";

INSTANTIATE_TEST_SUITE_P(SetUps, AdUnits, testing::Values(
    UnitCase { "PlacementBanner", "placement", placement_start, "banner", "ca-banner", "", "" },
    UnitCase { "PlacementBannerWithTheInterstitialsUnit", "placement", placement_start, "banner", "ca-interstitial", "",
        "admob was given banner unit \"ca-interstitial\"; the rules give \"ca-banner\"" },
    UnitCase { "EmptyBannerOnceConfigured", "placement", placement_start, "banner", "", "", "banner unit \"\"" },
    UnitCase { "TestUnitWithoutTheDispatcher", "placement", placement_start, "interstitial", test_interstitial, "",
        "the rules give \"ca-interstitial\"" },
    UnitCase { "RewardedWithoutTheDispatcher", "placement", placement_start, "rewarded", "ca-interstitial", "",
        "the rules give none in this app run" },
    UnitCase { "EmptyBannerBeforeAnyConfiguration", "placement", { "game game", "load StartUpBare", "frames 2" },
        "banner", "", "", "" },
    UnitCase { "StoredRewarded", "ads-server", server_fetch, "rewarded", "", "AdmobRewardedAdIds", "" },
    UnitCase { "RewardedWithTheStoredInterstitialUnit", "ads-server", server_fetch, "rewarded", "",
        "AdmobInsterstitialAdIds", "admob was given rewarded unit" },
    UnitCase { "StoredBannerForTheInterstitial", "ads-server", server_fetch, "interstitial", "", "AdmobBannerAdIds",
        "admob was given interstitial unit" },
    UnitCase { "TestUnitWhileOneIsStored", "ads-server",
        { "game game", "pref set BundleId string com.example.racer", "pref set AdmobInsterstitialAdIds string ca-app-pub-9/9",
            "serve /ads.json file docs/other_apps.json", "load StartUp", "frames 3" },
        "interstitial", test_interstitial, "", "the rules give \"ca-app-pub-9/9\"" },
    // The adapter keeps the units it was handed: its own later request finds nothing, a unit read from the
    // changed store is found.
    UnitCase { "UnitStoredAfterTheDispatcherApplied", "ads-server",
        then(server_fetch, { "pref set AdmobInsterstitialAdIds string ca-later", "wait 1.5",
            "call Ads/AdMob#AdmobManager.ShowInterstitial", "frames 1" }),
        "interstitial", "ca-later", "", "admob was given interstitial unit \"ca-later\"" },
    UnitCase { "TestUnitsWithNothingStored", "ads-server", server_nothing_stored, "rewarded",
        "ca-app-pub-3940256099942544/5224354917", "", "" },
    UnitCase { "TestBannerForTheRewarded", "ads-server", server_nothing_stored, "rewarded",
        "ca-app-pub-3940256099942544/6300978111", "", "admob was given rewarded unit" }),
    [](const auto& info) { return std::string(info.param.name); });

}
