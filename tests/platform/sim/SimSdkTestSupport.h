#pragma once
// An engine with the simulated ad networks attached, a frame clock the tests step, and an app restart that
// behaves as the scenario runner's: the SDKs forget the run, the unscaled clock goes on.

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/engine/ui/EngineTypes.h>

#include <memory>
#include <string>
#include <vector>

namespace pitstop::testing {

struct SdkWorld {
    Device device;
    Registry registry;
    Services services;
    std::unique_ptr<Engine> engine;
    SimAds ads { [this] { return engine ? engine->unscaled_time() : 0.0; } };
    std::vector<std::string> seen; // what the handlers under test recorded, in order

    SdkWorld()
    {
        register_engine_types(registry);
        services.device = &device;
        services.admob = &ads.admob();
        services.unity = &ads.unity();
        services.applovin = &ads.applovin();
        services.chartboost = &ads.chartboost();
        services.games = &ads.games();
        start_app();
    }

    void start_app()
    {
        engine = std::make_unique<Engine>(services, registry);
        engine->set_frame_step(0.1);
        ads.attach(*engine);
    }

    void restart()
    {
        const double t = engine->unscaled_time();
        const auto frame = engine->frame_count();
        ads.app_restarted();
        engine.reset();
        start_app();
        engine->set_unscaled_origin(t, frame);
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->frame();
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
