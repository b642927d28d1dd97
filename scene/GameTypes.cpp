/*
 * Fills a Registry with the types of the engine and of the game's areas in one call, the engine's
 * first, so callers need not know the separate functions.
 */
#include <pitstop/scene/GameTypes.h>

#include <pitstop/ads/placement/AdsPlacementTypes.h>
#include <pitstop/ads/server/AdsServerTypes.h>
#include <pitstop/data/DataTypes.h>
#include <pitstop/engine/ui/EngineTypes.h>
#include <pitstop/promo/PromoTypes.h>
#include <pitstop/shell/ShellTypes.h>
#include <pitstop/store/StoreTypes.h>

namespace pitstop {

void register_game_types(Registry& r)
{
    register_engine_types(r);
    register_data_types(r);
    register_ads_server_types(r);
    register_ads_placement_types(r);
    register_store_types(r);
    register_promo_types(r);
    register_shell_types(r);
}

}
