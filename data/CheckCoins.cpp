/*
 * Registers CheckCoins under its name alone, without fields, state or operations.
 */
#include <pitstop/data/CheckCoins.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void CheckCoins::register_type(Registry& r)
{
    TypeBuilder<CheckCoins>(r, "CheckCoins");
}

}
