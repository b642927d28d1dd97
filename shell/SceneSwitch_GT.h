#pragma once
// The start-up scene's switch: when it starts, it loads `sceneName` behind the scene's loading screen.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class SceneSwitch_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    std::string sceneName;
    void on_start() override;
};

}
