// Registers this folder's component types with the engine.

#include "platform/Registry.h"

namespace pitstop {

void register_promo_types(Registry&)
{
}

}
