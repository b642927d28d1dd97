#pragma once
// Callbacks handed to an SDK that may outlive the app run that made them (the SDKs are the device's and
// survive a restart). `in_run` wraps one so that it does nothing once its run has ended:
//
//   banner->events.loaded = in_run(engine, [](Engine& e) { e.log().info("loaded"); });
//
// Unlike `Component::while_alive`, the callback still runs after the component that asked has gone, as
// long as the app run goes on: a reward the player has earned must arrive even when its screen has closed.

#include <pitstop/engine/Engine.h>

#include <memory>
#include <utility>

namespace pitstop {

// One per app run: gone with the engine's class-wide state.
struct RunToken {
    std::shared_ptr<char> alive = std::make_shared<char>();
};

template<class F>
auto in_run(Engine& engine, F f)
{
    std::weak_ptr<char> alive = engine.globals<RunToken>().alive;
    return [&engine, alive = std::move(alive), f = std::move(f)](auto&&... args) {
        if (alive.lock())
            f(engine, std::forward<decltype(args)>(args)...);
    };
}

}
