#include <pitstop/ads/placement/DestroyAdsLoadPannel.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void DestroyAdsLoadPannel::on_enable()
{
#ifdef PITSTOP_PLANTED_FAULTS
    // The panel's own removal forgotten: the flows that end without removing it (a main-menu flow that shows
    // nothing, a dropped probe) leave it on screen.
    if (planted_fault("loading-panel-left"))
        return;
#endif
    engine().remove_after(object(), kLifetime);
}

void DestroyAdsLoadPannel::register_type(Registry& r)
{
    TypeBuilder<DestroyAdsLoadPannel>(r, "DestroyAdsLoadPannel");
}

}
