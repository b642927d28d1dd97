// Registers this folder's component types with the engine.

#include <pitstop/engine/Registry.h>

namespace pitstop {

void register_audio_types(Registry&);
void register_scene_flow_types(Registry&);

void register_shell_types(Registry& r)
{
    register_audio_types(r);
    register_scene_flow_types(r);
}

}
