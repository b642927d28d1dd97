#pragma once
// A UI slider.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class Slider : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    float value = 0;
};

}
