/*
 * Steps small coroutines through engine frames and checks what the job that wraps them holds on
 * the way. A test builds a started world, starts a job owned by its host component, runs some
 * frames, then reads the last reported value and whether the job has finished. Returning and
 * throwing both finish a job, while removing its owner stops it unfinished.
 */
#include <pitstop/promo/TaskWithData.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace pitstop {
namespace {

class Host : public Component { };

struct World {
    // The order of these members matters: engine is built from registry and platform, and host
    // from engine.
    Registry registry;
    SimPlatform platform;
    Engine& engine = fixture_started(platform, platform.setup(registry));
    Host& host = engine.create_object("Host").add_component<Host>();

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(engine.frame());
    }
};

// The pointer form of any_cast gives null instead of throwing, so an empty result and a value of
// another type both come back as nullopt.
std::optional<int> value_of(const TaskWithData& job)
{
    if (auto* v = std::any_cast<int>(&job.result()))
        return *v;
    return std::nullopt;
}

Task<> reports_twice(TaskWithData::Yield yield)
{
    yield(1);
    co_await next_frame();
    co_await next_frame();
    yield(2);
    co_await next_frame();
}

TEST(TaskWithData, KeepsTheLastReportedValueAndEndsWithItsTarget)
{
    World w;
    TaskWithData job(w.host, reports_twice);
    EXPECT_EQ(value_of(job), 1); // started at once, up to its first wait
    EXPECT_FALSE(job.finished());
    // Two frames pass both waits and reach yield(2), but a third wait follows, so the job needs
    // one more frame to finish.
    w.frames(2);
    EXPECT_EQ(value_of(job), 2);
    EXPECT_FALSE(job.finished());
    w.frames(1);
    EXPECT_TRUE(job.finished());
    EXPECT_EQ(value_of(job), 2);
}

Task<> reports_nothing(TaskWithData::Yield) { co_await next_frame(); }

TEST(TaskWithData, ResultIsEmptyUntilTheTargetReports)
{
    World w;
    TaskWithData job(w.host, reports_nothing);
    w.frames(1);
    EXPECT_TRUE(job.finished());
    EXPECT_FALSE(job.result().has_value());
}

Task<> fails_after_reporting(TaskWithData::Yield yield)
{
    yield(5);
    co_await next_frame();
    throw std::runtime_error("disk gone");
}

TEST(TaskWithData, AFailingTargetStillEndsSoItsWaiterGoesOn)
{
    World w;
    TaskWithData job(w.host, fails_after_reporting);
    w.frames(1);
    EXPECT_TRUE(job.finished());
    EXPECT_EQ(value_of(job), 5);
    ASSERT_FALSE(w.engine.log().lines().empty());
    EXPECT_EQ(w.engine.log().lines().back().level, LogLevel::Error);
}

TEST(TaskWithData, EndsWithItsOwner)
{
    World w;
    TaskWithData job(w.host, reports_twice);
    // The coroutine is at its first wait here. Four frames would be enough to finish it, so a
    // value still at 1 shows that it was not resumed.
    w.engine.remove(w.host.object());
    w.frames(4);
    EXPECT_FALSE(job.finished());
    EXPECT_EQ(value_of(job), 1);
}

}
}
