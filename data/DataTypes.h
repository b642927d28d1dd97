#pragma once
// The player-data folder's component types.
// Each class registers itself (its register_type); this list names the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/data/CheckCoins.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GameData.h>
#include <pitstop/data/GlobalConstant.h>

namespace pitstop {

inline void register_data_types(Registry& r)
{
    Data_GT::register_type(r);
    GlobalConstant::register_type(r);
    GameData::register_type(r);
    CheckCoins::register_type(r);
}

}
