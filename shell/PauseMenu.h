#pragma once
// The sample game's pause menu, as a racing kit's pause screen has it: Resume lets game time run again at
// the normal speed, whoever stopped it (the pause placement stops it while the device is offline).

#include <pitstop/engine/Component.h>

namespace pitstop {

class Registry;

class PauseMenu : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    void Resume();
};

}
