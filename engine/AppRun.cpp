/*
 * Builds an app run from a setup: the services are checked, the old engine is destroyed, and a new
 * one gets its log, clock, frame step and hooks before it runs a frame.
 */
#include <pitstop/engine/AppRun.h>

#include <cstdint>

namespace pitstop {

Result<void> check_services(const Services& s)
{
    struct Need {
        const void* service;
        const char* what;
        const char* field;
    };
    // Checked from top to bottom, so with several missing the error names the first. Trace is not
    // listed because the engine tests it for null before each use.
    const Need needs[] = {
        { s.device, "device", "device" },
        { s.prefs, "preference store", "prefs" },
        { s.http, "HTTP client", "http" },
        { s.files, "data folder", "files" },
        { s.ping, "ping", "ping" },
        { s.remote, "remote settings", "remote" },
        { s.random, "random source", "random" },
        { s.opener, "URL opener", "opener" },
        { s.admob, "AdMob SDK", "admob" },
        { s.unity, "Unity Ads SDK", "unity" },
        { s.applovin, "AppLovin SDK", "applovin" },
        { s.chartboost, "Chartboost SDK", "chartboost" },
        { s.games, "game services", "games" },
    };
    for (const auto& need : needs)
        if (!need.service)
            return Error { std::string("no ") + need.what + " (Services::" + need.field + ")" };
    return {};
}

Result<void> start_run(std::unique_ptr<Engine>& engine, const RunSetup& setup)
{
    PITSTOP_TRY(check_services(setup.services));
    if (!setup.registry)
        return Error { "no component registry (RunSetup::registry)" };
    double time = 0;
    std::int64_t frame = 0;
    if (engine) {
        time = engine->unscaled_time();
        frame = engine->frame_count();
    }
    // Reset first: assigning over the old engine would build the new one while the old still
    // lives.
    engine.reset();
    engine = std::make_unique<Engine>(setup.services, *setup.registry);
    if (setup.log)
        engine->set_log(*setup.log);
    // Only the unscaled clock and the frame count carry over; game time starts again at 0.
    engine->set_unscaled_origin(time, frame);
    engine->set_frame_step(setup.frame_step);
    for (auto* hook : setup.hooks) {
        engine->add_hook(*hook);
        hook->run_started(*engine);
    }
    return {};
}

}
