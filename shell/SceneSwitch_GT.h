#pragma once
// The start-up scene's switch: when it starts, it loads `sceneName` behind the scene's loading screen.

#include <pitstop/engine/Component.h>

#include <string>

namespace pitstop {

class SceneSwitch_GT : public Component {
public:
    std::string sceneName;
    void on_start() override;
};

}
