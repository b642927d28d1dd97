/*
 * Each test makes its own World, which registers the component types, starts an engine on the
 * simulated platform and then steps it frame by frame. Recorders made through it write to that
 * World's trace, which the test reads back as one string.
 */
#pragma once
// A small world for engine tests: an engine with the engine kinds and a component that records its
// lifecycle calls into one shared trace.

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

#include "tests/platform/sim/StartedRun.h"
#include <pitstop/engine/ui/EngineRegistration.h>

#include <string>
#include <vector>

namespace pitstop::testing {

struct Trace {
    std::vector<std::string> calls;
    std::string joined() const
    {
        std::string s;
        for (auto& c : calls)
            s += (s.empty() ? "" : " ") + c;
        return s;
    }
};

class Recorder : public Component {
public:
    Recorder() = default;
    Recorder(Trace* t, std::string name) : trace(t), tag(std::move(name)) {}
    // Stays null in a default-constructed recorder, and note then does nothing.
    Trace* trace = nullptr;
    std::string tag;
    // Optional hooks that let a test act from inside a lifecycle call. They run after the call is
    // noted, so the entry stands even if the hook removes the object.
    std::function<void(Recorder&)> when_created;
    std::function<void(Recorder&)> when_started;
    int updates = 0;

    void note(const char* what)
    {
        if (trace)
            trace->calls.push_back(tag + ":" + what);
    }
    void on_create() override
    {
        note("create");
        if (when_created)
            when_created(*this);
    }
    void on_enable() override { note("enable"); }
    void on_start() override
    {
        note("start");
        if (when_started)
            when_started(*this);
    }
    void on_update() override { ++updates; }
    void on_disable() override { note("disable"); }
    void on_remove() override { note("remove"); }
    void Ping() { note("ping"); }
};

struct World {
    SimPlatform platform;
    // Refers into platform, which must therefore be declared first.
    Device& device = platform.device;
    Registry registry;
    Trace trace;
    // A reference to the platform's own pointer, not to an engine: it is bound before the
    // constructor starts one and sees whichever engine the platform holds.
    std::unique_ptr<Engine>& engine = platform.engine;

    World()
    {
        register_engine_components(registry);
        // Makes "Ping" callable by name, which button bindings rely on.
        TypeBuilder<Recorder>(registry, "Recorder").op("Ping", &Recorder::Ping);
        fixture_started(platform, platform.setup(registry));
    }

    Recorder& recorder(GameObject& o, std::string tag)
    {
        return o.add_component<Recorder>(&trace, std::move(tag));
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(engine->frame());
    }
};

}
