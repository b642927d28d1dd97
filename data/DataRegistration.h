#pragma once
// Registers the player-data folder's components with a registry.
// Each class registers itself (its register_type); this calls each of the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/data/CheckCoins.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GameData.h>
#include <pitstop/data/GlobalConstant.h>

namespace pitstop {

inline void register_data_components(Registry& r)
{
    Data_GT::register_type(r);
    GlobalConstant::register_type(r);
    GameData::register_type(r);
    CheckCoins::register_type(r);
}

}
