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
    EXPECT_FALSE(first["requests"][1].contains("end"));

    trace.set_clock(2, 1.0, 1.25);
    trace.step(open, AdNetwork::AdMob, "ready?", "yes", "show", "interstitial");
    trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = open, .name = "opened" });
    auto second = timeline_json(&trace, first["order"].get<std::uint64_t>());
    ASSERT_EQ(second["requests"].size(), 1u) << "the held-back request has not changed";
    EXPECT_EQ(second["requests"][0]["id"], open);
    EXPECT_EQ(second["requests"][0]["steps"][0].dump(), R"([1.25,"admob","ready?","yes","show","interstitial"])");
    ASSERT_EQ(second["events"].size(), 1u);
    EXPECT_EQ(second["events"][0]["request"], open);
    EXPECT_EQ(second["events"][0]["network"], "admob");

    trace.shown(open, AdNetwork::AdMob);
    auto third = timeline_json(&trace, second["order"].get<std::uint64_t>());
    ASSERT_EQ(third["requests"].size(), 1u) << "a request that finished since is sent once more";
    EXPECT_EQ(third["requests"][0]["shownBy"], "admob");
    auto fourth = timeline_json(&trace, third["order"].get<std::uint64_t>());
    EXPECT_TRUE(fourth["requests"].empty());
    EXPECT_TRUE(fourth["events"].empty());
    EXPECT_TRUE(timeline_json(nullptr)["requests"].empty());
}

}
}
