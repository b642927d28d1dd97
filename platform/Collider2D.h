#pragma once
// A 2D collider; only its enabled flag matters here.

#include "platform/Component.h"

namespace pitstop {

class Collider2D : public Component {
};

}
