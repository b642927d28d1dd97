#pragma once
// The loading-screen service of a scene: shows its panel while it loads another scene by name and hides it
// again once that scene is loaded.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class LoadingScreen : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    ObjectRef panel;

    void LoadScene(std::string name);
    void on_remove() override;

    std::string loading; // the scene being loaded, empty when none

private:
    Task<> hide_when_loaded();
    void hide_panel();
};

}
