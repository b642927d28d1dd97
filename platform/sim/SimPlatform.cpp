/*
 * Ties the simulated services to the current run's clock and manages starting and restarting that
 * run.
 */
#include <pitstop/platform/sim/SimPlatform.h>

namespace pitstop {

SimPlatform::SimPlatform()
    : ads([this] { return now(); })
{
    // The clocks capture this and look up the engine at each reading, so they follow a replaced
    // run.
    http.set_clock([this] { return now(); });
    ping.set_clock([this] { return now(); });
}

// The run goes before the services its components point at.
SimPlatform::~SimPlatform() { engine.reset(); }

RunSetup SimPlatform::setup(const Registry& registry)
{
    RunSetup s;
    s.services.device = &device;
    s.services.prefs = &prefs;
    s.services.http = &http;
    s.services.files = &files;
    s.services.ping = &ping;
    s.services.remote = &remote;
    s.services.random = &random;
    s.services.opener = &opener;
    s.registry = &registry;
    ads.join(s);
    return s;
}

Result<void> SimPlatform::start(const RunSetup& setup)
{
    PITSTOP_TRY(start_run(engine, setup));
    // Stored only after success: a failed start leaves restart with the previous setup.
    last_ = setup;
    return {};
}

Result<void> SimPlatform::restart()
{
    // Null until a start has succeeded; afterwards it is the client that run used, perhaps a
    // swapped one.
    if (last_.services.http)
        last_.services.http->cancel_all();
    ads.app_restarted();
    return start(last_);
}

}
