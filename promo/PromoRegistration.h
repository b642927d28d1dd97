#pragma once
// Registers the cross-promotion folder's components with a registry.
// Each class registers itself (its register_type); this calls each of the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/promo/ChartboostManager.h>
#include <pitstop/promo/JsonParsing.h>
#include <pitstop/promo/SelfCrossPromotionHandler.h>

namespace pitstop {

inline void register_promo_components(Registry& r)
{
    SelfCrossPromotionHandler::register_type(r);
    JsonParsing::register_type(r);
    ChartboostManager::register_type(r);
}

}
