#pragma once
// Spins its object 10 degrees about its own x axis every frame, except in the scene "MainMenu". The step is
// per frame, not per second, so the speed follows the frame rate.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class Rotator : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr float degrees_per_frame = 10;

    void on_update() override;
};

}
