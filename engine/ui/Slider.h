#pragma once
// A UI slider.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Slider : public Component {
public:
    float value = 0;
};

}
