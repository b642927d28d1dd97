// The rule models against a game that slips: on the store fixture's game, the test writes the store and the
// trace as a faulty game would (the books kept consistent, a rule broken) and expects the model's finding;
// the same steps done right find nothing.

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/Simulation.h>

#include "ModelFinding.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

// Declared ahead of its body because credit calls it first.
void paid(Simulation& sim, int tier, int watched, int coins);

// The player presses the button of a tier, online.
void choose(Simulation& sim, int tier)
{
    // The tier travels as text in "arg", so a later reward can be matched to the tier chosen last.
    // This only records a press; no button is pressed and no video runs.
    sim.record_run("press", { { "object", "Tier" }, { "online", "yes" }, { "call", "WatchVideoBtnClicked" },
        { "arg", std::to_string(tier) } });
}

// The approval names no tier. Which tier it belongs to has to come from the press before it, which
// is what the case PendingKeptForAnotherTier turns on.
void approve(Simulation& sim)
{
    sim.trace().event({ .kind = TraceKind::Sdk, .network = AdNetwork::AppLovin, .name = "reward" });
}

// An approved video credited to the chosen tier.
void credit(Simulation& sim, int tier, int watched, int coins)
{
    // The approval comes before the payment, as a credit answers an approved video. Cases that pay
    // out of the pending list call approve and paid apart, with the list steps in between.
    approve(sim);
    paid(sim, tier, watched, coins);
}

// Writes the tier's counter, the balance and the "credited" event so that they agree with one
// another. Whether the amount is right is left to the caller, so a case can break one rule without
// upsetting the books. A payment puts the counter back to 0: tier 0 at watched 3 with 200 coins
// stores counter 0 and takes 1000 coins to 1200, while watched 2 with 0 coins stores 2.
void paid(Simulation& sim, int tier, int watched, int coins)
{
    // Worked out once and used for both the store and the event, so the two cannot differ.
    const int balance = sim.prefs().get_int("coins", 0) + coins;
    (void)sim.prefs().set_int("GetWatchVideo" + std::to_string(tier), coins ? 0 : watched);
    (void)sim.prefs().set_int("coins", balance);
    // "watched" is the count this video reached, not the stored counter: a paying third video
    // reports 3 although the store already holds 0.
    sim.trace().event({ .kind = TraceKind::Reward, .name = "credited",
        .args = { { "tier", std::to_string(tier) }, { "watched", std::to_string(watched) },
            { "coins", std::to_string(coins) }, { "balance", std::to_string(balance) } } });
}

// Goes through TypedPrefs, because the list is kept as one encoded value under its key and not as
// plain numbers.
void set_list(Simulation& sim, const char* key, std::vector<int> values)
{
    (void)TypedPrefs(sim.prefs(), sim.log()).SetIntArray(key, values);
}

// Serves both ends of a pending reward, "pending" when it is put aside and "paid from pending"
// when it is taken out. It leaves the store alone, so the caller changes the PendingVideoRewards
// list itself, before the event.
void reward_event(Simulation& sim, const char* name, int tier)
{
    sim.trace().event({ .kind = TraceKind::Reward, .name = name, .args = { { "tier", std::to_string(tier) } } });
}

// Takes the price and the resulting owned list as given, without working out either. That lets a
// case charge another gun's price or leave the new gun off the list while the balance still adds
// up. There is no check that the coins suffice; the test starts with 1000, above the dearest price
// of 400.
void buy(Simulation& sim, int gun, int price, std::vector<int> owned)
{
    (void)sim.prefs().set_int("coins", sim.prefs().get_int("coins", 0) - price);
    set_list(sim, "PurchasedItem", owned);
    // The balance is read back after the deduction, so buying gun 2 for 400 out of 1000 reports
    // 600.
    sim.trace().event({ .kind = TraceKind::Purchase, .name = "gun bought",
        .args = { { "gun", std::to_string(gun) }, { "price", std::to_string(price) },
            { "balance", std::to_string(sim.prefs().get_int("coins", 0)) } } });
}

struct ModelCase {
    const char* name;
    std::vector<std::string> before; // scenario lines after the store scene has loaded (guns 0 and 1 owned)
    // Called without a check for an empty function, so a case has to supply one.
    std::function<void(Simulation&)> game;
    const char* invariant;           // empty: nothing found
    const char* evidence;            // a part of it
};

class RuleModels : public testing::TestWithParam<ModelCase> {};

TEST_P(RuleModels, HoldTheGameToTheRules)
{
    const auto& c = GetParam();
    // A new session for each case keeps coins, counters and purchases from leaking into the next
    // one.
    ScenarioSession session;
    session.set_base(PITSTOP_SOURCE_DIR "/tests/scenarios/store");
    // Turned on before the first command, so the start-up and the scene loads run under the checks
    // too, and expect_finding has invariants to read.
    session.check_invariants();
    for (std::string line : { "game game", "pref set coins int 1000", "pref set gunDefult int 1",
             "pref set PurchasedItem string AQAAAAABAAAA", "load Boot", "frames 1", "load Store", "frames 2" })
        ASSERT_TRUE(session.execute(line)) << line;
    // These may restart the app, and then have to load the scenes again, as
    // CountStartsAgainAfterARestart does to have the stored counter of 3 read at a new start.
    for (const auto& line : c.before)
        ASSERT_TRUE(session.execute(line)) << line;
    // Acts on the simulation directly, outside the scenario commands; the frame that
    // expect_finding runs afterwards brings the verdict.
    c.game(session.simulation());
    expect_finding(session, c.invariant, c.evidence);
}

// The fixture's tiers: 3 videos for 200 coins, 1 for 50, 5 for 1000. Its guns cost 100, 250 and 400; the
// starting gun is 1.
INSTANTIATE_TEST_SUITE_P(Slips, RuleModels, testing::Values(
    ModelCase { "TierPaysAtItsCount", {}, [](Simulation& s) {
        // Tier 0 counts 1, then 2, then pays 200 at its third video and goes back to 0. Tier 1
        // pays 50 at its first, so the balance ends at 1250.
        choose(s, 0); credit(s, 0, 1, 0); credit(s, 0, 2, 0); credit(s, 0, 3, 200); choose(s, 1); credit(s, 1, 1, 50); }, "", "" },
    ModelCase { "TierPaidOneEarly", {}, [](Simulation& s) { choose(s, 0); credit(s, 0, 1, 0); credit(s, 0, 2, 200); },
        "video rewards", "video 2 of tier 0 (which pays 200 at 3) paid 200 coins; the rules pay 0" },
    ModelCase { "TierPaysTheWrongAmount", {}, [](Simulation& s) { credit(s, 1, 1, 200); }, "video rewards", "the rules pay 50" },
    ModelCase { "CountStartsAgainAfterARestart", { "pref set GetWatchVideo2 int 3", "restart", "load Boot", "frames 1", "load Store", "frames 2" },
        [](Simulation& s) { choose(s, 2); credit(s, 2, 1, 0); }, "video rewards", "its counter was 3, so this video is number 4" },
    ModelCase { "CounterWrittenWithoutACredit", {}, [](Simulation& s) { (void)s.prefs().set_int("GetWatchVideo0", 2); },
        "video rewards", "the stored counter of tier 0 is 2 with no credit since the start" },
    ModelCase { "PendingPaidOnceForItsTier", {}, [](Simulation& s) {
        // Calls paid and not credit at the end, because the approval was already given before the
        // reward was put aside; credit would add a second one.
        approve(s); set_list(s, "PendingVideoRewards", { 1 }); reward_event(s, "pending", 1);
        (void)s.prefs().delete_key("PendingVideoRewards"); reward_event(s, "paid from pending", 1); paid(s, 1, 1, 50); }, "", "" },
    ModelCase { "PendingPaidForAnotherTier", {}, [](Simulation& s) {
        // A first video of tier 0 paying nothing is correct in itself, so the mismatch with the
        // pending list [1] is what gets found.
        approve(s); set_list(s, "PendingVideoRewards", { 1 }); reward_event(s, "pending", 1);
        (void)s.prefs().delete_key("PendingVideoRewards"); reward_event(s, "paid from pending", 0); paid(s, 0, 1, 0); },
        "video rewards", "a pending reward was paid for tier 0; the pending rewards were [1]" },
    ModelCase { "PendingKeptForAnotherTier", { "press Canvas/MainControl/FreeCoins", "press Canvas/WatchVideoScreen/VideoStore/Tier2/Watch" },
        [](Simulation& s) { approve(s); set_list(s, "PendingVideoRewards", { 1 }); reward_event(s, "pending", 1); },
        "video rewards", "the tier chosen when it was approved is 2" },
    ModelCase { "PurchaseAtItsPrice", {}, [](Simulation& s) { buy(s, 2, 400, { 0, 1, 2 }); }, "", "" },
    ModelCase { "PurchaseAtAnotherGunsPrice", {}, [](Simulation& s) { buy(s, 2, 100, { 0, 1, 2 }); },
        "gun store", "gun 2 was bought for 100 coins; its price is 400" },
    ModelCase { "PurchaseTracedButNotListed", {}, [](Simulation& s) { buy(s, 2, 400, { 0, 1 }); },
        "gun store", "the stored owned list is [0 1]; the starting gun and the purchases since the start make it [0 1 2]" },
    ModelCase { "OwnedGunBoughtAgain", {}, [](Simulation& s) { buy(s, 1, 250, { 0, 1, 1 }); },
        "gun store", "gun 1 was bought while the owned list [0 1] already held it" },
    ModelCase { "StartingGunReplacesTheList", { "pref delete gunDefult", "pref delete PurchasedItem" },
        [](Simulation& s) { (void)s.prefs().set_int("gunDefult", 1); set_list(s, "PurchasedItem", { 1 }); },
        "gun store", "the stored owned list is [1]; the starting gun and the purchases since the start make it [0 1]" }),
    [](const auto& info) { return std::string(info.param.name); });

}

namespace {

// A request of a fixed order as the component traced it: each step "NET ANSWER WORLD" (the component's
// answer, the world's), then the network shown or none.
struct OutcomeCase {
    const char* name;
    // Opens the finding's text and, together with the system, settles which order the rules apply.
    const char* label;
    AdSystem system;
    // What the request records, which need not be the rules' order: a Pause request that records
    // [unity admob] is still found to have left out applovin.
    std::vector<std::string> order;
    // An empty third word means the world gives no answer for that step.
    std::vector<std::array<const char*, 3>> steps;
    const char* shown; // a network word, or empty for "nobody ready"
    const char* evidence; // empty: nothing found
};

class AdOutcomes : public testing::TestWithParam<OutcomeCase> {};

TEST_P(AdOutcomes, ShowTheFirstNetworkTheWorldHadReady)
{
    const auto& c = GetParam();
    ScenarioSession session;
    // No fixture or scene is loaded here; the requests are written straight into the trace.
    session.check_invariants();
    // A player past the first race, whose placements all ask their networks.
    ASSERT_TRUE(session.execute("pref set AdsShow int 1"));
    auto& sim = session.simulation();
    auto& trace = sim.trace();
    std::string world;
    // Reads `world` by reference, so one callback serves all the steps. It ignores which network
    // is asked about, since the loop below sets the word for the step at hand.
    trace.set_world_answer([&](AdNetwork, std::string_view, AdSystem) -> std::optional<bool> {
        if (world.empty())
            return std::nullopt;
        return world == "yes";
    });
    int id = trace.begin_request(c.label, c.system, c.order);
    for (const auto& [net, answer, ready] : c.steps) {
        // Has to be set before the step is recorded; otherwise an answer asked for during the step
        // would be the previous step's.
        world = ready;
        // Show or skip follows the component's answer, not the world's. In ReadyButPassedOver
        // unity answers "no" and is skipped although the world says "yes", and that gap is the
        // finding.
        trace.step(id, *network_from_word(net), "ready?", answer, std::string(answer) == "yes" ? "show" : "skip");
    }
    // Ends the request one way or the other, so that it is not left open when the frame is
    // checked.
    if (*c.shown)
        trace.shown(id, *network_from_word(c.shown));
    else
        trace.nothing_shown(id, "nobody ready");
    expect_finding(session, "ad outcomes", c.evidence);
}

const std::vector<std::string> pause_order { "unity", "applovin", "admob" };

INSTANTIATE_TEST_SUITE_P(Walks, AdOutcomes, testing::Values(
    OutcomeCase { "FirstReadyShown", "Pause", AdSystem::Placement, pause_order,
        { { "unity", "no", "no" }, { "applovin", "yes", "yes" } }, "applovin", "" },
    OutcomeCase { "NobodyReadyAfterAskingAll", "Pause", AdSystem::Placement, pause_order,
        { { "unity", "no", "no" }, { "applovin", "no", "no" }, { "admob", "no", "" } }, "", "" },
    OutcomeCase { "ANetworkNeverAsked", "Pause", AdSystem::Placement, pause_order,
        { { "unity", "no", "no" }, { "admob", "no", "no" } }, "",
        "Pause request 1 [unity applovin admob] showed nothing without asking applovin" },
    OutcomeCase { "ShownPastAnUnaskedNetwork", "ShowRewardedAd", AdSystem::Store, { "unity", "applovin" },
        { { "applovin", "yes", "yes" } }, "applovin", "showed applovin without asking unity" },
    OutcomeCase { "ReadyButPassedOver", "Pause", AdSystem::Placement, pause_order,
        { { "unity", "no", "yes" }, { "applovin", "yes", "yes" } }, "applovin",
        "showed applovin; unity was ready when asked (it answered \"no\")" },
    OutcomeCase { "ShownWhileNotReady", "Pause", AdSystem::Placement, pause_order,
        { { "unity", "yes", "no" } }, "unity", "showed unity, which was not ready when asked" },
    OutcomeCase { "ChartboostUnaskedWithoutPromotion", "Selection", AdSystem::Placement, { "chartboost", "admob" },
        { { "admob", "no", "no" } }, "", "" },
    OutcomeCase { "TheRulesOrderWhateverTheRequestRecorded", "Pause", AdSystem::Placement, { "unity", "admob" },
        { { "unity", "no", "no" }, { "admob", "no", "no" } }, "",
        "Pause request 1 [unity admob] showed nothing without asking applovin" },
    OutcomeCase { "ShownOutsideTheOrder", "Selection", AdSystem::Placement, { "chartboost", "admob", "unity" },
        { { "admob", "no", "no" }, { "unity", "yes", "yes" } }, "unity",
        "Selection request 1 [chartboost admob unity] showed unity, which the Selection order does not hold" },
    OutcomeCase { "ADirectCommandShownWhileNotReady", "ShowUnityRewardedAd", AdSystem::Direct, { "unity" },
        { { "unity", "yes", "no" } }, "unity", "ShowUnityRewardedAd request 1 [unity] showed unity, which was not ready" },
    OutcomeCase { "TheRewardedCommandPassesUnityOver", "ShowRewardedAd", AdSystem::Direct, { "unity", "applovin" },
        { { "applovin", "yes", "yes" } }, "applovin", "showed applovin without asking unity" }),
    [](const auto& info) { return std::string(info.param.name); });

}

namespace {

// Dispatcher requests in a row, each "LABEL NET NET ...": the order it considered (nothing asked or shown).
struct OrderCase {
    const char* name;
    std::vector<std::string> prefs;                  // scenario lines before the app run's settings apply
    // The first word of an entry is a request label, "restart" or "orders applied"; an entry needs
    // at least that word.
    std::vector<std::vector<std::string>> requests;  // "orders applied" for the set-up event
    const char* evidence;                            // empty: nothing found
};

class DispatcherOrders : public testing::TestWithParam<OrderCase> {};

TEST_P(DispatcherOrders, FollowTheImposedOrderOrTheCounters)
{
    const auto& c = GetParam();
    ScenarioSession session;
    session.check_invariants();
    for (const auto& line : c.prefs)
        ASSERT_TRUE(session.execute(line)) << line;
    // Taken once and used on after a restart, so this relies on the simulation keeping the same
    // trace.
    auto& trace = session.simulation().trace();
    for (const auto& words : c.requests) {
        // A restart sets the counters back. Without it, the second ShowStaticAd with [admob unity]
        // would be the finding of ACounterThatDoesNotFlip.
        if (words.front() == "restart") {
            session.simulation().restart();
            continue;
        }
        if (words.front() == "orders applied") {
            // Stored priorities count from this event on. In AnImposedOrderOnceApplied the first
            // request still follows the counter, and the two after it both give [admob unity],
            // where the counter would have alternated.
            trace.event({ .kind = TraceKind::Setup, .name = "orders applied" });
            continue;
        }
        int id = trace.begin_request(words.front(), AdSystem::Server, { words.begin() + 1, words.end() });
        // Closed without any step, as the order considered is all that is judged here.
        trace.nothing_shown(id, "nobody ready");
    }
    expect_finding(session, "dispatcher orders", c.evidence);
}

// ShowStaticAd and ShowRewardedAd move one shared counter: static gives [admob unity], the
// rewarded request after it [unity admob], and the next static one [admob unity] again. Two static
// requests in a row therefore have to differ.
INSTANTIATE_TEST_SUITE_P(Counters, DispatcherOrders, testing::Values(
    OrderCase { "StaticAndRewardedAlternateTogether", {},
        { { "ShowStaticAd", "admob", "unity" }, { "ShowRewardedAd", "unity", "admob" }, { "ShowStaticAd", "admob", "unity" },
          { "ShowBannerAd", "unity", "admob" }, { "ShowBannerAd", "admob" } }, "" },
    OrderCase { "ACounterThatDoesNotFlip", {}, { { "ShowStaticAd", "admob", "unity" }, { "ShowStaticAd", "admob", "unity" } },
        "ShowStaticAd request 2 considered [admob unity]; static counter 1 makes it give [unity admob]" },
    OrderCase { "ACounterStartsAgainWithTheApp", {}, { { "ShowStaticAd", "admob", "unity" }, { "restart" }, { "ShowStaticAd", "admob", "unity" } }, "" },
    OrderCase { "AnImposedOrderOnceApplied", { "pref set isStaticAdPeriorityMatters int 1", "pref set StaticAdPeriority string Admob" },
        { { "ShowStaticAd", "admob", "unity" }, { "orders applied" }, { "ShowStaticAd", "admob", "unity" },
          { "ShowStaticAd", "admob", "unity" } }, "" },
    OrderCase { "AnImposedOrderIgnored", { "pref set isStaticAdPeriorityMatters int 1", "pref set StaticAdPeriority string Unity" },
        { { "orders applied" }, { "ShowStaticAd", "admob", "unity" } },
        "considered [admob unity]; the imposed static order makes it give [unity admob]" }),
    [](const auto& info) { return std::string(info.param.name); });

}
