#pragma once
// A component that scenes place without giving it any behaviour; it exists so those scenes load.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Registry;

class CheckCoins : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations
};

}
