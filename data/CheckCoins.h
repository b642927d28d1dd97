#pragma once
// A component that scenes place without giving it any behaviour; it exists so those scenes load.

#include <pitstop/engine/Component.h>

namespace pitstop {

class CheckCoins : public Component {};

}
