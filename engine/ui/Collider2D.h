#pragma once
// A 2D collider; only its enabled flag matters here.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Collider2D : public Component {
};

}
