#include <pitstop/platform/desktop/FileRemoteSettings.h>
#include <pitstop/platform/sim/RecordingUrlOpener.h>
#include <pitstop/platform/sim/SimPing.h>
#include <pitstop/platform/sim/SimRemoteSettings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pitstop {
namespace {

TEST(SimPing, DoneAtTheFirstStepAtOrAfterTheReply)
{
    double now = 0;
    SimPing ping;
    ping.set_clock([&] { return now; });
    now = 0.5;
    auto standard = ping.start("8.8.8.8"); // 30 ms before any set_reply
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
    EXPECT_EQ(standard->time_ms, 30);
    EXPECT_FALSE(slow->done);
    EXPECT_EQ(slow->time_ms, -1);
    now = 0.6;
    ping.step();
    EXPECT_TRUE(slow->done);
    EXPECT_EQ(slow->time_ms, 100);
    now = 1000;
    ping.step();
    EXPECT_FALSE(lost->done);
    EXPECT_FALSE(bad->done);
    EXPECT_EQ(ping.started(), 4);
}

TEST(RemoteSettings, KindsReadAcross)
{
    SimRemoteSettings remote;
    remote.set_int("AdPriority0", 3);
    remote.set_int("zero", 0);
    remote.set_bool("CB_promotion", true);
    remote.set_bool("off", false);
    EXPECT_EQ(remote.get_int("AdPriority0", -1), 3);
    EXPECT_EQ(remote.get_int("CB_promotion", -1), 1);
    EXPECT_EQ(remote.get_int("off", -1), 0);
    EXPECT_TRUE(remote.get_bool("AdPriority0", false));
    EXPECT_FALSE(remote.get_bool("zero", true));
    EXPECT_EQ(remote.get_int("missing", 7), 7);
    EXPECT_TRUE(remote.get_bool("missing", true));
    remote.set_bool("AdPriority0", false); // a later value replaces the kind too
    EXPECT_EQ(remote.get_int("AdPriority0", -1), 0);
}

TEST(RemoteSettings, FileHoldsIntsAndTruthValues)
{
    auto file = (std::filesystem::temp_directory_path() / ("pitstop-remote-" + std::to_string(::getpid()) + ".json")).string();
    std::ofstream(file) << R"({"AdPriority0": 2, "CB_promotion": true, "frac": 1.5, "text": "3", "big": 4294967296})";
    FileRemoteSettings remote(file);
    ASSERT_TRUE(remote.load());
    EXPECT_EQ(remote.get_int("AdPriority0", -1), 2);
    EXPECT_TRUE(remote.get_bool("CB_promotion", false));
    EXPECT_EQ(remote.get_int("frac", -1), -1);
    EXPECT_EQ(remote.get_int("text", -1), -1);
    EXPECT_EQ(remote.get_int("big", -1), -1);

    std::ofstream(file) << "[1, 2]";
    std::string why;
    EXPECT_FALSE(remote.load(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(remote.get_int("AdPriority0", -1), -1);
    std::filesystem::remove(file);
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
