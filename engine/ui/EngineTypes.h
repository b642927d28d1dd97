#pragma once
// The engine's own component kinds (text, image, raw image, button, slider, sprite renderer, audio source,
// 2D collider), as scene files and scenarios name them.

#include <pitstop/engine/Registry.h>

namespace pitstop {

void register_engine_types(Registry&);

}
