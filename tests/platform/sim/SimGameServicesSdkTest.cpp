/*
 * Reports scores to the simulated game services and checks the completion callback and the
 * counters. The callback is held until the next frame, whether the report succeeds or not.
 */
#include "SimSdkTestSupport.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

TEST(SimGameServices, ReportsAreRecordedAndCompleteAtTheNextFrame)
{
    SdkWorld w;
    auto& games = w.ads.games();
    EXPECT_TRUE(games.signed_in());
    games.report_score("board", 10, [&w](bool ok) { w.seen.push_back(ok ? "ok" : "failed"); });
    games.report_score("board", 42, [&w](bool ok) { w.seen.push_back(ok ? "ok" : "failed"); });
    EXPECT_TRUE(w.seen.empty());
    w.frames(1);
    EXPECT_EQ(w.joined(), "ok ok");
    EXPECT_EQ(*w.ads.counter("playgames", "reported"), 2);
    // Two reports were recorded, and the later score, 42, replaces the 10.
    EXPECT_EQ(*w.ads.counter("playgames", "last"), 42);
    EXPECT_EQ(w.ads.sim_games().last_leaderboard(), "board");
}

TEST(SimGameServices, ReportWhileSignedOutFailsSilently)
{
    SdkWorld w;
    // The caller still gets its callback, with false, but the report is not counted and nothing is
    // written to the engine's log.
    w.ads.sim_games().set_signed_in(false);
    w.ads.games().report_score("board", 7, [&w](bool ok) { w.seen.push_back(ok ? "ok" : "failed"); });
    w.frames(1);
    EXPECT_EQ(w.joined(), "failed");
    EXPECT_EQ(*w.ads.counter("playgames", "reported"), 0);
    EXPECT_TRUE(w.engine->log().lines().empty());
}

}
