#pragma once
// A UI text.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class Text : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    std::string text;
};

}
