#pragma once
// A UI text.

#include <pitstop/engine/Component.h>

#include <string>

namespace pitstop {

class Text : public Component {
public:
    std::string text;
};

}
