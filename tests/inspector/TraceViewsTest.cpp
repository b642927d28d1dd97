/*
 * Checks two JSON views over a Trace: requests_json, which lists requests newest first with the
 * events that name them, and DownloadsView, which keeps what it has read from one call to the
 * next. The tests fill a trace by hand, moving its clock where times matter, and then compare a
 * full listing, a listing from a given id and the answers after the trace's window has dropped old
 * entries.
 */
#include <pitstop/inspector/TraceViews.h>
#include <pitstop/services/Trace.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// Three requests cover the three outcomes: the first ends with nothing shown, the second is shown,
// and the third stays open.
TEST(TraceViewsTest, RequestsFromAnIdComeNewestFirstWithTheirOwnEvents)
{
    Trace trace;
    int first = trace.begin_request("MainMenu", AdSystem::Placement, { "chartboost", "admob" });
    trace.nothing_shown(first, "held back");
    trace.set_clock(10, 0.5, 0.5);
    int second = trace.begin_request("Selection", AdSystem::Placement, { "chartboost", "admob" });
    trace.step(second, AdNetwork::Chartboost, "cached?", "no", "cache");
    trace.step(second, AdNetwork::AdMob, "ready?", "yes", "show");
    trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = second, .name = "opened" });
    trace.set_clock(40, 1.0, 1.0);
    trace.shown(second, AdNetwork::AdMob);
    int third = trace.begin_request("ShowRewardedAd", AdSystem::Store, {});
    // Recorded last but belonging to the first request, which has already ended: events are
    // matched by request id, not by when they came.
    trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::Unity, .request = first, .name = "closed" });

    auto all = requests_json(&trace);
    ASSERT_EQ(all["requests"].size(), 3u);
    EXPECT_EQ(all["total"], 3);
    EXPECT_EQ(all["requests"][0]["id"], third);
    EXPECT_FALSE(all["requests"][0]["finished"].get<bool>());
    // Latency needs an end, so an open request leaves the key out.
    EXPECT_FALSE(all["requests"][0].contains("latency"));
    EXPECT_EQ(all["requests"][2]["whyNone"], "held back");
    EXPECT_EQ(all["requests"][2]["events"].size(), 1u);

    // The id is inclusive: the second and third requests come back, with the second last because
    // the newest leads.
    auto later = requests_json(&trace, second);
    ASSERT_EQ(later["requests"].size(), 2u);
    const auto& selection = later["requests"][1];
    EXPECT_EQ(selection["label"], "Selection");
    EXPECT_EQ(selection["shownBy"], "admob");
    // Begun at 0.5 and shown at 1.0.
    EXPECT_DOUBLE_EQ(selection["latency"].get<double>(), 0.5);
    ASSERT_EQ(selection["steps"].size(), 2u);
    EXPECT_EQ(selection["steps"][0]["network"], "chartboost");
    EXPECT_EQ(selection["steps"][1]["action"], "show");
    ASSERT_EQ(selection["events"].size(), 1u);
    EXPECT_EQ(selection["events"][0]["name"], "opened");

    // An id past the newest request gives an empty list, as does having no trace.
    EXPECT_TRUE(requests_json(&trace, third + 1)["requests"].empty());
    EXPECT_TRUE(requests_json(nullptr)["requests"].empty());
}

// A page that asks from the start of a long session gets what the trace's window holds, and a downloads
// view kept between refreshes reads each event once and keeps the newest.
TEST(TraceViewsTest, LongSessionsAnswerFromTheWindow)
{
    // Each round adds one request and two events, so the window is full after two rounds and drops
    // old entries from the third on.
    Trace trace(TraceLimits { .requests = 2, .events = 4 });
    DownloadsView downloads;
    for (int i = 1; i <= 5; ++i) {
        int id = trace.begin_request("Pause", AdSystem::Placement, {});
        trace.event({ .kind = TraceKind::Download, .name = "http", .args = { { "url", "u" + std::to_string(i) } } });
        trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::Unity, .request = id, .name = "closed" });
        trace.nothing_shown(id, "nobody ready");
        // Asked in every round, before the window can drop that round's download event.
        auto view = downloads.view(&trace, "/nonexistent-folder");
        EXPECT_EQ(view["requests"].back()["url"], "u" + std::to_string(i));
        // All downloads so far are listed, even in round five, when the trace holds only the
        // events of rounds four and five; the view has kept the earlier ones itself.
        EXPECT_EQ(view["requests"].size(), std::size_t(i));
    }
    auto all = requests_json(&trace, 1);
    // The total counts all five requests ever begun, though only 5 and 4 are still held.
    EXPECT_EQ(all["total"], 5);
    ASSERT_EQ(all["requests"].size(), 2u);
    EXPECT_EQ(all["requests"][1]["id"], 4);
    // The last four events are a download and a "closed" from each of rounds four and five; the
    // download names no request, which leaves one for request 4.
    EXPECT_EQ(all["requests"][1]["events"].size(), 1u);
}

}
}
