// The audio model against a game that slips: on the placement fixture's scenes (the AppLovin component at the
// start, the Chartboost listener on the command screen), the SDK's texts come as a scenario raises them and
// the test sets the sound as a faulty game would; the game's own handling finds nothing.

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

struct AudioCase {
    const char* name;
    std::vector<std::string> lines;          // after the start-up scene, or the command screen, has loaded
    std::function<void(Simulation&)> game;   // what the faulty game does afterwards; empty: nothing
    const char* evidence;                    // a part of the finding; empty: nothing found
};

class AudioRules : public testing::TestWithParam<AudioCase> {};

TEST_P(AudioRules, SoundFollowsTheAdOnScreen)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/placement");
    session.check_invariants();
    const bool chartboost = std::string(c.name).starts_with("Chartboost");
    for (std::string line : { "game game", chartboost ? "load Commands" : "load StartUp", "frames 2" })
        ASSERT_TRUE(session.execute(line)) << line;
    for (const auto& line : c.lines)
        ASSERT_TRUE(session.execute(line)) << line;
    if (c.game)
        c.game(session.simulation());
    expect_finding(session, "audio", c.evidence);
}

INSTANTIATE_TEST_SUITE_P(Slips, AudioRules, testing::Values(
    AudioCase { "MutedWhileOnScreen", { "event applovin DISPLAYEDINTER", "frames 1", "event applovin HIDDENINTER" }, {}, "" },
    AudioCase { "MutedOfflineToo", { "net none", "event applovin DISPLAYEDINTER", "frames 1", "event applovin HIDDENINTER" },
        {}, "" },
    AudioCase { "NotRestoredAfterTheAd", { "event applovin DISPLAYEDINTER", "frames 1", "event applovin HIDDENINTER" },
        [](Simulation& s) { s.engine().set_master_volume(0); },
        "the game's volume is 0; after applovin closed (interstitial) at" },
    AudioCase { "NotMutedForTheAd", { "event applovin VIDEOBEGAN" }, [](Simulation& s) { s.engine().set_master_volume(1); },
        "the game's volume is 1; after applovin video began (rewarded)" },
    AudioCase { "MutedWithNoAd", {}, [](Simulation& s) { s.engine().set_master_volume(0); },
        "the game's volume is 0; after the app's start it is 1" },
    AudioCase { "AFailedShowChangesNothing", {}, [](Simulation& s) { s.ads().sim_applovin().show_interstitial(); }, "" },
    AudioCase { "AFailedShowThatMutes", {}, [](Simulation& s) { s.ads().sim_applovin().show_interstitial(); s.engine().set_master_volume(0); },
        "after the app's start it is 1" },
    AudioCase { "AnUnreadableRewardKeepsItMuted", { "event applovin VIDEOBEGAN", "event applovin REWARDAPPROVEDINFO|x|coins" },
        {}, "" },
    AudioCase { "AnUnreadableRewardThatRestores", { "event applovin VIDEOBEGAN", "event applovin REWARDAPPROVEDINFO|x|coins" },
        [](Simulation& s) { s.engine().set_master_volume(1); }, "after applovin video began" },
    AudioCase { "ARewardRestoresBeforeTheHide", { "event applovin VIDEOBEGAN", "event applovin REWARDAPPROVEDINFO|10|coins" },
        {}, "" },
    AudioCase { "ARestartMidAdStartsAtFullVolume", { "event applovin DISPLAYEDINTER", "frames 1", "restart", "load StartUp",
        "frames 2" }, {}, "" },
    AudioCase { "ChartboostPausesWhileOnScreen", { "event chartboost didDisplayInterstitial Static", "frames 1",
        "event chartboost didDismissInterstitial Static", "event chartboost didCloseInterstitial Static" }, {}, "" },
    AudioCase { "ChartboostLeftPaused", { "event chartboost didDisplayInterstitial Static", "frames 1",
        "event chartboost didCloseInterstitial Static" }, [](Simulation& s) { s.engine().set_audio_paused(true); },
        "the game's audio is paused; after chartboost closed (interstitial) at" },
    AudioCase { "ChartboostNotPaused", { "event chartboost didDisplayInterstitial Static" },
        [](Simulation& s) { s.engine().set_audio_paused(false); }, "after chartboost opened (interstitial)" }),
    [](const auto& info) { return std::string(info.param.name); });

}
