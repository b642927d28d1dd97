// The dispatcher outcomes model on requests as the dispatcher traces them, on the server fixture's start-up
// scene (a dispatcher with both adapters): each case's tries ("NET FORMAT WORLD", the world's answer taken
// as the adapter's too) and what was shown; a chain cut short, a try out of turn or a ready network passed
// over is found.

#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/Simulation.h>

#include "ModelFinding.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

// One request as it is replayed into the trace: label and order open it, tries are its steps in
// sequence, and shown closes it.
struct OutcomeCase {
    const char* name;
    const char* label;
    // The order given when the request opens. It need not name each network tried: the video cases
    // list only unity, yet AVideoFallsBackToAStaticAttempt goes on to admob.
    std::vector<std::string> order;
    std::vector<std::array<const char*, 3>> tries;
    const char* shown;    // a network word, or empty for "nobody ready"
    const char* evidence; // empty: nothing found
};

class DispatcherOutcomes : public testing::TestWithParam<OutcomeCase> {};

TEST_P(DispatcherOutcomes, ShowWhatTheTriesFindReady)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/ads-server");
    session.check_invariants();
    // The scene loads with the net off, and wifi comes on only after two frames have run.
    for (const char* line : { "game game", "net none", "load StartUp", "frames 2", "net wifi" })
        ASSERT_TRUE(session.execute(line)) << line;
    auto& trace = session.simulation().trace();
    trace.event({ .kind = TraceKind::Setup, .name = "orders applied" });
    std::string world;
    // The lambda holds world by reference, so assigning world in the loop below changes what the
    // model is told from then on.
    trace.set_world_answer([&](AdNetwork, std::string_view, AdSystem) -> std::optional<bool> { return world == "yes"; });
    int id = trace.begin_request(c.label, AdSystem::Server, c.order);
    for (const auto& [net, format, ready] : c.tries) {
        // Set before the step is traced, so that a question put to the world during the step gets
        // the same answer as the adapter gave.
        world = ready;
        // The verdict follows this try alone. In AReadyNetworkPassedOver admob is traced as "show"
        // and unity is still asked after it, which is the contradiction to be found.
        trace.step(id, *network_from_word(net), "ready?", ready, world == "yes" ? "show" : "skip", format);
    }
    // An empty word means nothing was shown. The pointer is dereferenced, so a case must give ""
    // and not nullptr.
    if (*c.shown)
        trace.shown(id, *network_from_word(c.shown));
    else
        trace.nothing_shown(id, "nobody ready");
    expect_finding(session, "dispatcher outcomes", c.evidence);
}

// For a rewarded request with order admob, unity the accepted chain is admob rewarded, unity
// rewarded, unity video, admob interstitial. Leaving out the unity video makes the third try the
// wrong one. "Request 1" in the evidence holds because each case has its own session.
INSTANTIATE_TEST_SUITE_P(Chains, DispatcherOutcomes, testing::Values(
    OutcomeCase { "TheSecondNetworkOfAStaticOrder", "ShowStaticAd", { "admob", "unity" },
        { { "admob", "interstitial", "no" }, { "unity", "interstitial", "yes" } }, "unity", "" },
    OutcomeCase { "AVideoFallsBackToAStaticAttempt", "ShowVideoAd", { "unity" },
        { { "unity", "video", "no" }, { "admob", "interstitial", "no" }, { "unity", "interstitial", "no" } }, "", "" },
    OutcomeCase { "ARewardedRequestEndsInTheStaticAttempt", "ShowRewardedAd", { "admob", "unity" },
        { { "admob", "rewarded", "no" }, { "unity", "rewarded", "no" }, { "unity", "video", "no" },
            { "admob", "interstitial", "yes" } }, "admob", "" },
    OutcomeCase { "AVideoWithoutItsFallBack", "ShowVideoAd", { "unity" }, { { "unity", "video", "no" } }, "",
        "ShowVideoAd request 1 showed nothing without trying admob interstitial" },
    OutcomeCase { "ARewardedRequestThatSkipsTheVideo", "ShowRewardedAd", { "admob", "unity" },
        { { "admob", "rewarded", "no" }, { "unity", "rewarded", "no" }, { "admob", "interstitial", "no" } }, "",
        "asked admob interstitial where the rules try unity video" },
    OutcomeCase { "AReadyNetworkPassedOver", "ShowStaticAd", { "admob", "unity" },
        { { "admob", "interstitial", "yes" }, { "unity", "interstitial", "yes" } }, "unity",
        "found admob interstitial ready and went on to ask unity interstitial" },
    OutcomeCase { "ABannerOfUnityNotReady", "ShowBannerAd", { "unity", "admob" }, { { "unity", "banner", "no" } }, "admob", "" },
    OutcomeCase { "ABannerThatAsksAdMob", "ShowBannerAd", { "unity", "admob" },
        { { "unity", "banner", "no" }, { "admob", "banner", "yes" } }, "admob",
        "a banner asks only unity, and only when it comes first" }),
    [](const auto& info) { return std::string(info.param.name); });

}
