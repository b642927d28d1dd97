#pragma once
// Every component type of the game: the engine kinds and each game folder's classes.

#include <pitstop/engine/Registry.h>

namespace pitstop {

void register_game_components(Registry&);

}
