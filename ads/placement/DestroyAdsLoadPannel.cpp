#include "ads/placement/DestroyAdsLoadPannel.h"

#include "platform/Engine.h"

namespace pitstop {

void DestroyAdsLoadPannel::on_enable() { engine().remove_after(object(), kLifetime); }

}
