// Registers this folder's component types with the engine.

#include <pitstop/engine/Registry.h>

namespace pitstop {

void register_bookkeeping_types(Registry&);
void register_player_data_types(Registry&);

void register_data_types(Registry& r)
{
    register_bookkeeping_types(r);
    register_player_data_types(r);
}

}
