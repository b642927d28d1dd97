#pragma once
// Every platform service simulated in memory (a fresh install with no disk and no network) and the app run
// on top of them: the test fixtures' world, and a host's stand-in for a device.
//
//   SimPlatform platform;
//   RunSetup setup = platform.setup(registry); // every service by name; swap one before starting:
//   setup.services.prefs = &flaky_store;
//   platform.start(setup);                     // or platform.start(registry)
//   platform.engine->frame();
//   platform.restart();                        // the app quits and starts again; the services stay
//
// The simulated HTTP, ping and ad networks keep the run's unscaled time.

#include <pitstop/base/Log.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/AppRun.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/platform/sim/RecordingUrlOpener.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/platform/sim/SimHttp.h>
#include <pitstop/platform/sim/SimPing.h>
#include <pitstop/services/MemoryDataFolder.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/services/MemoryRemoteSettings.h>

#include <memory>

namespace pitstop {

class SimPlatform {
public:
    SimPlatform();
    ~SimPlatform();
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Device device;
    MemoryPrefStore prefs;
    SimHttp http;
    MemoryDataFolder files;
    SimPing ping;
    MemoryRemoteSettings remote;
    Random random { 1 };
    RecordingUrlOpener opener;
    SimAds ads;
    std::unique_ptr<Engine> engine; // the current app run

    // These services by name and the ad networks as the frame-boundary hook; the log is the engine's own.
    RunSetup setup(const Registry& registry);
    // Starts a run (replacing the current one); a service missing from `setup` fails, and is named.
    Result<void> start(const RunSetup& setup);
    Result<void> start(const Registry& registry) { return start(setup(registry)); }
    // The app quits and starts again with the last setup: transfers in flight and the ad networks' run go.
    Result<void> restart();

    double now() const { return engine ? engine->unscaled_time() : 0.0; }

private:
    RunSetup last_;
};

}
