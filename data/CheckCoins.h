#pragma once
// A component that scenes place without giving it any behaviour; it exists so those scenes load.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class CheckCoins : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations
};

}
