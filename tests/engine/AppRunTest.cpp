/*
 * Starts engine runs on the simulated platform and checks what the caller gets back. The first
 * test takes a complete setup, clears one pointer at a time and reads the error that start_run
 * returns. The second attaches a hook, runs frames, restarts through the fixture, and compares the
 * new engine's clock, frame count and frame step with what the earlier run left behind.
 */
#include <pitstop/engine/AppRun.h>
#include <pitstop/engine/Registry.h>

#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// Each service left out is named, and no engine is made.
TEST(AppRun, MissingServiceIsNamed)
{
    Registry registry;
    SimPlatform platform;
    const RunSetup complete = platform.setup(registry);
    // The pointer-to-member parameter is generic because the services have different types. Each
    // call copies the complete setup first, so exactly one service is missing and earlier calls
    // leave no trace.
    auto without = [&](auto Services::*field) {
        RunSetup setup = complete;
        setup.services.*field = nullptr;
        std::unique_ptr<Engine> engine;
        auto started = start_run(engine, setup);
        // Holds both ways: a failed start must leave the pointer empty, and a successful one must
        // fill it.
        EXPECT_EQ(engine != nullptr, started.ok());
        return started.ok() ? std::string("started") : started.error();
    };
    EXPECT_EQ(without(&Services::device), "no device (Services::device)");
    EXPECT_EQ(without(&Services::prefs), "no preference store (Services::prefs)");
    EXPECT_EQ(without(&Services::http), "no HTTP client (Services::http)");
    EXPECT_EQ(without(&Services::files), "no data folder (Services::files)");
    EXPECT_EQ(without(&Services::ping), "no ping (Services::ping)");
    EXPECT_EQ(without(&Services::remote), "no remote settings (Services::remote)");
    EXPECT_EQ(without(&Services::random), "no random source (Services::random)");
    EXPECT_EQ(without(&Services::opener), "no URL opener (Services::opener)");
    EXPECT_EQ(without(&Services::admob), "no AdMob SDK (Services::admob)");
    EXPECT_EQ(without(&Services::unity), "no Unity Ads SDK (Services::unity)");
    EXPECT_EQ(without(&Services::applovin), "no AppLovin SDK (Services::applovin)");
    EXPECT_EQ(without(&Services::chartboost), "no Chartboost SDK (Services::chartboost)");
    EXPECT_EQ(without(&Services::games), "no game services (Services::games)");
    EXPECT_EQ(without(&Services::trace), "started"); // nobody need read the trace

    // The registry is a field of RunSetup itself and not of Services, so the lambda above cannot
    // clear it.
    RunSetup no_registry = complete;
    no_registry.registry = nullptr;
    std::unique_ptr<Engine> engine;
    EXPECT_EQ(start_run(engine, no_registry).error(), "no component registry (RunSetup::registry)");
}

class CountingHook : public EngineHook {
public:
    // Overwritten at each start, so it shows the engine of the latest run.
    Engine* started_with = nullptr;
    int boundaries = 0;
    void run_started(Engine& engine) override { started_with = &engine; }
    void frame_boundary(Engine&) override { ++boundaries; }
};

// A restart keeps the unscaled clock and frame count going, and each run tells its hooks.
TEST(AppRun, RestartContinuesTheClockAndTellsTheHooks)
{
    Registry registry;
    SimPlatform platform;
    CountingHook hook;
    RunSetup setup = platform.setup(registry);
    setup.hooks.push_back(&hook);
    setup.frame_step = 0.5;
    Engine& first = fixture_started(platform, setup);
    EXPECT_EQ(hook.started_with, &first);
    EXPECT_TRUE(first.frame());
    EXPECT_TRUE(first.frame());
    Engine& second = fixture_restarted(platform);
    EXPECT_EQ(hook.started_with, &second);
    // Two frames of 0.5 s ran before the restart, so the second run begins at 1.0 s and frame 2
    // instead of at zero.
    EXPECT_DOUBLE_EQ(second.unscaled_time(), 1.0);
    EXPECT_EQ(second.frame_count(), 2);
    EXPECT_DOUBLE_EQ(second.frame_step(), 0.5);
    EXPECT_TRUE(second.frame());
    // Two boundaries from the first run and one from the second: the hook stays attached over the
    // restart, and restarting adds no boundary of its own.
    EXPECT_EQ(hook.boundaries, 3);
}

}
}
