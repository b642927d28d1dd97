#pragma once
// A UI slider.

#include "platform/Component.h"

namespace pitstop {

class Slider : public Component {
public:
    float value = 0;
};

}
