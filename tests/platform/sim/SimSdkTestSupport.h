#pragma once
// An engine with the simulated ad networks attached, a frame clock the tests step, and an app restart that
// behaves as the scenario runner's: the SDKs forget the run, the unscaled clock goes on.

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/engine/ui/EngineRegistration.h>

#include "tests/platform/sim/StartedRun.h"

#include <memory>
#include <string>
#include <vector>

namespace pitstop::testing {

struct SdkWorld {
    SimPlatform platform;
    Registry registry;
    std::unique_ptr<Engine>& engine = platform.engine;
    SimAds& ads = platform.ads;
    std::vector<std::string> seen; // what the handlers under test recorded, in order

    SdkWorld()
    {
        register_engine_components(registry);
        auto setup = platform.setup(registry);
        setup.frame_step = 0.1;
        fixture_started(platform, setup);
    }

    void restart() { fixture_restarted(platform); }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(engine->frame());
    }

    // A handler that records `text` in `seen`.
    auto note(std::string text)
    {
        return [this, text = std::move(text)](auto&&...) { seen.push_back(text); };
    }
    std::string joined() const
    {
        std::string s;
        for (auto& e : seen)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

}
