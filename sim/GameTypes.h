#pragma once
// Every component type of the game, gathered from the folders that define them.

#include <pitstop/engine/Registry.h>

namespace pitstop {

void register_data_types(Registry&);
void register_ads_server_types(Registry&);
void register_ads_placement_types(Registry&);
void register_store_types(Registry&);
void register_promo_types(Registry&);
void register_shell_types(Registry&);

// The registry with the engine kinds and every type above.
void register_game_types(Registry&);

}
