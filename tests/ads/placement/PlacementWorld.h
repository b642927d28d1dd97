#pragma once
// A small world for the placement tests: an engine over the simulated ad networks, ping, remote settings and
// a memory preference store, with the engine's and this folder's types registered. Any SDK can be swapped
// for a test double through `services` before `start_app`.

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/platform/sim/SimPing.h>
#include <pitstop/services/MemoryRemoteSettings.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/ads/placement/AdsPlacementRegistration.h>

#include "tests/platform/sim/StartedRun.h"

#include <memory>
#include <string>


namespace pitstop::testing {

struct PlacementWorld {
    SimPlatform platform;
    Device& device = platform.device;
    Registry registry;
    MemoryPrefStore& prefs = platform.prefs;
    SimPing& ping = platform.ping;
    MemoryRemoteSettings& remote = platform.remote;
    SimAds& ads = platform.ads;
    RunSetup setup = platform.setup(registry);
    Services& services = setup.services; // swap a service here before start_app
    std::unique_ptr<Engine>& engine = platform.engine;

    PlacementWorld()
    {
        register_engine_components(registry);
        register_ads_placement_components(registry);
    }

    void start_app() { fixture_started(platform, setup); }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(engine->frame());
    }

    void seconds(double s) { frames(static_cast<int>(s / engine->frame_step()) + 1); }

    int count(const std::string& text, LogLevel level) const
    {
        int n = 0;
        for (const auto& line : engine->log().lines())
            n += line.text == text && line.level == level;
        return n;
    }
};

}
