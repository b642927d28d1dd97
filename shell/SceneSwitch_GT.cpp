/*
 * Hands the configured scene name to the scene's LoadingScreen at start; without one it logs an
 * error and loads nothing, as it does not call the engine's loader itself.
 */
#include <pitstop/shell/SceneSwitch_GT.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/shell/LoadingScreen.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void SceneSwitch_GT::on_start()
{
    auto* screen = engine().find_component<LoadingScreen>();
    if (!screen) {
        log_error("SceneSwitch_GT: no loading screen in the scene to load " + sceneName);
        return;
    }
    screen->LoadScene(sceneName);
}

void SceneSwitch_GT::register_type(Registry& r)
{
    TypeBuilder<SceneSwitch_GT>(r, "SceneSwitch_GT").field("sceneName", &SceneSwitch_GT::sceneName);
}

}
