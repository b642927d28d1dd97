#pragma once
// A UI slider.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Registry;

class Slider : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    float value = 0;
};

}
