#include <pitstop/ads/placement/DestroyAdsLoadPannel.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

void DestroyAdsLoadPannel::on_enable() { engine().remove_after(object(), kLifetime); }

}
