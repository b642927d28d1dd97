/*
 * Turns its object by a fixed step per update and checks the active scene each time, so a scene
 * change counts from the next update.
 */
#include <pitstop/shell/Rotator.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void Rotator::on_update()
{
    if (engine().active_scene_name() == "MainMenu")
        return;
    object().rotate(Vector3 { degrees_per_frame, 0, 0 });
}

void Rotator::register_type(Registry& r)
{
    TypeBuilder<Rotator>(r, "Rotator");
}

}
