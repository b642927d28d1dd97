/*
 * Checks two small simulated services: a ping that completes when its clock reaches the reply
 * time, and a URL opener that only keeps a list of what it was given.
 */
#include <pitstop/platform/sim/RecordingUrlOpener.h>
#include <pitstop/platform/sim/SimPing.h>

#include <gtest/gtest.h>


namespace pitstop {
namespace {

TEST(SimPing, DoneAtTheFirstStepAtOrAfterTheReply)
{
    double now = 0;
    SimPing ping;
    ping.set_clock([&] { return now; });
    now = 0.5;
    auto standard = ping.start("8.8.8.8"); // 30 ms before any set_reply
    // A reply setting applies to pings started after it, so the first keeps 30 ms; an empty value
    // means no reply ever comes.
    ping.set_reply(100);
    auto slow = ping.start("8.8.8.8");
    ping.set_reply(std::nullopt);
    auto lost = ping.start("8.8.8.8");
    ping.set_reply(0);
    auto bad = ping.start("not-an-address");

    now = 0.5 + 0.016667;
    ping.step();
    EXPECT_FALSE(standard->done);
    now = 0.5 + 0.016667 * 2;
    ping.step();
    EXPECT_TRUE(standard->done);
    // Reports the configured 30 ms, not the 33 ms that had passed at this step.
    EXPECT_EQ(standard->time_ms, 30);
    EXPECT_FALSE(slow->done);
    EXPECT_EQ(slow->time_ms, -1);
    // In doubles 0.6 - 0.5 falls just short of 0.1, so comparing that difference directly with the
    // reply time would miss this step.
    now = 0.6;
    ping.step();
    EXPECT_TRUE(slow->done);
    EXPECT_EQ(slow->time_ms, 100);
    now = 1000;
    ping.step();
    EXPECT_FALSE(lost->done);
    EXPECT_FALSE(bad->done);
    // The malformed address never completes but still counts as started.
    EXPECT_EQ(ping.started(), 4);
}

TEST(RecordingUrlOpener, RecordsEveryAddressAsGiven)
{
    RecordingUrlOpener opener;
    opener.open("market://details?id=com.a");
    opener.open("");
    EXPECT_EQ(opener.opened, (std::vector<std::string> { "market://details?id=com.a", "" }));
}

}
}
