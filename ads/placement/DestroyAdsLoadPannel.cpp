/*
 * Hands the carrying object to the engine's delayed removal on every enable; disabling the
 * component does not cancel a removal already scheduled.
 */
#include <pitstop/ads/placement/DestroyAdsLoadPannel.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void DestroyAdsLoadPannel::on_enable() { engine().remove_after(object(), kLifetime); }

void DestroyAdsLoadPannel::register_type(Registry& r)
{
    TypeBuilder<DestroyAdsLoadPannel>(r, "DestroyAdsLoadPannel");
}

}
