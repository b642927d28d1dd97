#pragma once
// The pause screen's way back into the race: puts the game's time scale back to `timeScale` (the normal pace,
// 1, unless the scene says otherwise). The pause placement stops game time when it finds the device offline
// and never starts it again itself; a pause screen without this leaves the game standing still for good.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Registry;

class ResumeGame : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    float timeScale = 1;

    void Resume();
};

}
