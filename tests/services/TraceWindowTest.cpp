// The trace's window and its indexes: what leaves goes to the listeners once, and the lookups that answer
// SDK callbacks and `expect request` read the indexes, right across the window.

#include <pitstop/services/Trace.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pitstop;

struct Leaving : TraceListener {
    std::vector<int> requests;
    int events = 0;
    void request_leaving(const AdRequest& r) override { requests.push_back(r.id); }
    void event_recorded(const TraceEvent&) override { ++events; }
};

TEST(TraceWindow, RequestsLeaveOnceInOrderAndAreForgotten)
{
    Trace t(TraceLimits { .requests = 2, .events = 1 });
    Leaving seen;
    t.add_listener(seen);
    int a = t.begin_request("MainMenu", AdSystem::Placement, {});
    int b = t.begin_request("Pause", AdSystem::Placement, {});
    t.step(b, AdNetwork::Unity, "ready?", "yes", "show", "interstitial");
    int c = t.begin_request("MainMenu", AdSystem::Placement, {});
    t.event({ .name = "one" });
    t.event({ .name = "two" });
    EXPECT_EQ(seen.requests, (std::vector<int> { a }));
    EXPECT_EQ(seen.events, 2);
    EXPECT_EQ(t.request(a), nullptr);
    EXPECT_EQ(t.latest("MainMenu")->id, c);
    EXPECT_EQ(t.acting_on(AdNetwork::Unity), b);
    EXPECT_EQ(t.acting_on(AdNetwork::AdMob), 0);
    // The request that left open is no longer waited for.
    EXPECT_EQ(t.open_requests(), (std::set<int> { b, c }));
    EXPECT_EQ(t.events().dropped(), 1u);
    EXPECT_EQ(t.events().back().name, "two");
}

TEST(TraceWindow, ClosingTheOpenRequestsGivesEachItsReason)
{
    Trace t;
    int shown = t.begin_request("Pause", AdSystem::Placement, {});
    t.shown(shown, AdNetwork::Unity);
    int open = t.begin_request("GameEnd", AdSystem::Placement, {});
    t.close_open("app quit");
    EXPECT_TRUE(t.open_requests().empty());
    EXPECT_EQ(t.request(open)->why_none, "app quit");
    EXPECT_EQ(t.request(shown)->why_none, "");
    EXPECT_EQ(t.request(shown)->shown_by, AdNetwork::Unity);
}

}
