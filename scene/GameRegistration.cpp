/*
 * Gathers the component registrations of the engine and of the game's areas behind one call, so a
 * caller needs only a Registry.
 */
#include <pitstop/scene/GameRegistration.h>

#include <pitstop/ads/placement/AdsPlacementRegistration.h>
#include <pitstop/ads/server/AdsServerRegistration.h>
#include <pitstop/data/DataRegistration.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/promo/PromoRegistration.h>
#include <pitstop/shell/ShellRegistration.h>
#include <pitstop/store/StoreRegistration.h>

namespace pitstop {

void register_game_components(Registry& r)
{
    // The engine's kinds are registered before those of the game areas.
    register_engine_components(r);
    register_data_components(r);
    register_ads_server_components(r);
    register_ads_placement_components(r);
    register_store_components(r);
    register_promo_components(r);
    register_shell_components(r);
}

}
