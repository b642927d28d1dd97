#pragma once
// A 2D collider; only its enabled flag matters here.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class Collider2D : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations
};

}
