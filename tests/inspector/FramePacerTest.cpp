#include <pitstop/inspector/FramePacer.h>
#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>

#include <sstream>

namespace pitstop {
namespace {

// Fast is a pace, not "as many frames as fit": each look at the queue runs at most the one frame that is due,
// so a second of Fast is ten seconds of game time and not hours of it.
TEST(FramePacerTest, FastRunsOneDueFrameAtATime)
{
    Simulation sim;
    ASSERT_FALSE(sim.setup_error());
    MainThreadQueue queue;
    FramePacer pacer;
    std::ostringstream err;
    for (auto mode : { ClockMode::Fast, ClockMode::RealTime })
        EXPECT_LE(pacer.run(mode, sim, queue, err), 1);
    EXPECT_EQ(pacer.run(ClockMode::Paused, sim, queue, err), 0);
    EXPECT_EQ(fast_speed, 10);
    EXPECT_EQ(err.str(), "");
}

}
}
