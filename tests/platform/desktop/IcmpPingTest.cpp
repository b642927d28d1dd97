/*
 * Checks that a ping of the loopback address completes with a plausible time and that an invalid
 * address never completes. A request only progresses while its IcmpPing is stepped, so the first
 * test polls step() up to a time limit.
 */
#include <pitstop/platform/desktop/IcmpPing.h>

#include <gtest/gtest.h>

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pitstop {
namespace {

// Tries both socket types because a system may grant a user one and not the other.
bool icmp_allowed()
{
    for (int type : { SOCK_DGRAM, SOCK_RAW }) {
        int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

TEST(IcmpPing, LoopbackAnswers)
{
    if (!icmp_allowed())
        GTEST_SKIP() << "this system allows no ICMP socket to this user";
    IcmpPing ping;
    auto request = ping.start("127.0.0.1");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!request->done && std::chrono::steady_clock::now() < deadline) {
        ping.step();
        std::this_thread::yield();
    }
    ASSERT_TRUE(request->done);
    EXPECT_GE(request->time_ms, 0);
    EXPECT_LT(request->time_ms, 1000);
}

TEST(IcmpPing, BadAddressIsNeverDone)
{
    IcmpPing ping;
    // 300 does not fit in an address byte. start() still returns a request, which never becomes
    // done and keeps its time of -1, so a caller needs a time limit of its own.
    auto request = ping.start("300.1.2.3");
    ping.step();
    EXPECT_FALSE(request->done);
    EXPECT_EQ(request->time_ms, -1);
}

}
}
