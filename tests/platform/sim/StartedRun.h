#pragma once
// Starts a test fixture's app run on the simulated platform; a fixture that cannot start fails its test
// with the name of what is missing.

#include <pitstop/platform/sim/SimPlatform.h>

#include <stdexcept>

namespace pitstop {

inline Engine& fixture_started(SimPlatform& platform, const RunSetup& setup)
{
    if (auto run = platform.start(setup); !run)
        throw std::runtime_error("the fixture's run did not start: " + run.error());
    return *platform.engine;
}

inline Engine& fixture_restarted(SimPlatform& platform)
{
    if (auto run = platform.restart(); !run)
        throw std::runtime_error("the fixture's run did not restart: " + run.error());
    return *platform.engine;
}

}
