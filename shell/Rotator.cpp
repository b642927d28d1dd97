#include "shell/Rotator.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace pitstop {

void Rotator::on_update()
{
    if (engine().active_scene_name() == "MainMenu")
        return;
    object().rotate(Vector3 { degrees_per_frame, 0, 0 });
}

}
