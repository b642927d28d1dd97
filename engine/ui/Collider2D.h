#pragma once
// A 2D collider; only its enabled flag matters here.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Registry;

class Collider2D : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations
};

}
