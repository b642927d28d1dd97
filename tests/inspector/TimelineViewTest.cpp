/*
 * Checks the JSON that a timeline page polls for. Each answer carries an "order", and passing it
 * to the next timeline_json call limits that answer to what was recorded or changed since, so the
 * tests chain calls and move the trace's clock between them. They cover open and finished
 * requests, rounding of times, and audio events.
 */
#include <pitstop/inspector/TimelineView.h>
#include <pitstop/services/Trace.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

using nlohmann::json;

// A page that asks again with the order it was given gets only what came since, and every open request.
TEST(TimelineViewTest, AnAnswerFromAnOrderHoldsOnlyWhatCameSinceAndTheOpenRequests)
{
    Trace trace;
    // The third argument is the time that shows up in the answers; this sum gives a value with a
    // long tail, to prove that times are rounded before they are written.
    trace.set_clock(1, 0.1, 0.1 + 0.2); // 0.30000000000000004 as a double
    int held = trace.begin_request("MainMenu", AdSystem::Placement, { "chartboost", "admob" });
    trace.nothing_shown(held, "held back");
    int open = trace.begin_request("Selection", AdSystem::Placement, { "chartboost", "admob" });
    trace.event({ .kind = TraceKind::Run, .name = "phase", .args = { { "name", "menus" } } });

    auto first = timeline_json(&trace);
    ASSERT_EQ(first["requests"].size(), 2u);
    ASSERT_EQ(first["events"].size(), 1u);
    EXPECT_EQ(first["requests"][0]["start"].dump(), "0.3");
    EXPECT_EQ(first["requests"][0]["whyNone"], "held back");
    // An open request has no "end" key at all, rather than a null one.
    EXPECT_FALSE(first["requests"][1].contains("end"));

    trace.set_clock(2, 1.0, 1.25);
    trace.step(open, AdNetwork::AdMob, "ready?", "yes", "show", "interstitial");
    trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = open, .name = "opened" });
    // The request held back before this order is left out, while the open one comes again with its
    // new step.
    auto second = timeline_json(&trace, first["order"].get<std::uint64_t>());
    ASSERT_EQ(second["requests"].size(), 1u) << "the held-back request has not changed";
    EXPECT_EQ(second["requests"][0]["id"], open);
    // The step carries 1.25, the clock's third argument, and not 1.0, the second.
    EXPECT_EQ(second["requests"][0]["steps"][0].dump(), R"([1.25,"admob","ready?","yes","show","interstitial"])");
    ASSERT_EQ(second["events"].size(), 1u);
    EXPECT_EQ(second["events"][0]["request"], open);
    EXPECT_EQ(second["events"][0]["network"], "admob");

    trace.shown(open, AdNetwork::AdMob);
    // The request is no longer open, but it finished after the second order, so it must come once
    // more or the page would show it open for good.
    auto third = timeline_json(&trace, second["order"].get<std::uint64_t>());
    ASSERT_EQ(third["requests"].size(), 1u) << "a request that finished since is sent once more";
    EXPECT_EQ(third["requests"][0]["shownBy"], "admob");
    // Nothing happened since the third answer and no request is open, so both lists are empty.
    auto fourth = timeline_json(&trace, third["order"].get<std::uint64_t>());
    EXPECT_TRUE(fourth["requests"].empty());
    EXPECT_TRUE(fourth["events"].empty());
    // Without a trace the answer still has its "requests" list, just empty.
    EXPECT_TRUE(timeline_json(nullptr)["requests"].empty());
}

// The Sound lane is drawn from these: each change of the game's sound, as the engine recorded it.
TEST(TimelineViewTest, TheSoundsChangesComeWithTheirKindAndArguments)
{
    Trace trace;
    trace.set_clock(1, 0.5, 0.5);
    trace.event({ .kind = TraceKind::Audio, .name = "volume", .args = { { "volume", "0" } } });
    trace.set_clock(2, 1.0, 1.0);
    trace.event({ .kind = TraceKind::Audio, .name = "audio pause", .args = { { "paused", "true" } } });
    // Taken between the second and third change, so that its order splits the events two and one.
    auto first = timeline_json(&trace);
    trace.set_clock(3, 1.5, 1.5);
    trace.event({ .kind = TraceKind::Audio, .name = "volume", .args = { { "volume", "1" } } });
    auto later = timeline_json(&trace, first["order"].get<std::uint64_t>());

    ASSERT_EQ(first["events"].size(), 2u);
    // nlohmann's default object keeps its keys sorted, which makes the dumped text stable enough
    // to compare whole.
    EXPECT_EQ(first["events"][0].dump(), R"({"args":{"volume":"0"},"kind":"audio","name":"volume","t":0.5})");
    EXPECT_EQ(first["events"][1].dump(), R"({"args":{"paused":"true"},"kind":"audio","name":"audio pause","t":1.0})");
    ASSERT_EQ(later["events"].size(), 1u) << "a page following the run gets each change once";
    EXPECT_EQ(later["events"][0]["args"]["volume"], "1");
}

}
}
