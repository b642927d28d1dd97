#pragma once
// The one way an app run is put together: the services by name, the component types, the log and the
// services that act at frame boundaries, then the engine. The simulation, `pitstop live`, the fault suite,
// the test fixtures and an embedding host all start their runs here.
//
//   RunSetup setup;
//   setup.services.device = &device;
//   setup.services.prefs = &store;          // ... every service of Services but `trace`
//   setup.registry = &registry;
//   setup.log = &log;
//   setup.hooks.push_back(&sdk_bridge);     // told about the new engine, called at each frame boundary
//   std::unique_ptr<Engine> engine;
//   if (auto started = start_run(engine, setup); !started) report(started.error()); // names what is missing
//
// A restart calls start_run again with the same `engine`: the old run quits first (its components must not
// see the new one), and the new engine continues the old one's unscaled clock and frame count.

#include <pitstop/base/Result.h>
#include <pitstop/engine/Engine.h>

#include <memory>
#include <vector>

namespace pitstop {

struct RunSetup {
    Services services;
    const Registry* registry = nullptr;
    Log* log = nullptr;             // null: the engine's own log, written to standard error line by line
    std::vector<EngineHook*> hooks; // in the order they act at a frame boundary
    double frame_step = 1.0 / 60.0; // unscaled seconds per frame
};

// Names the first service the set lacks, as "no preference store (Services::prefs)"; `trace` may be null.
Result<void> check_services(const Services& services);

// Replaces `engine` with a new run of `setup`. With a service or the registry missing, nothing changes and
// the error names what is missing.
Result<void> start_run(std::unique_ptr<Engine>& engine, const RunSetup& setup);

}
