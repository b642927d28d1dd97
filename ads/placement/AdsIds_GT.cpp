#include <pitstop/ads/placement/AdsIds_GT.h>

#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/ads/placement/Lovin_GT.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/RemoteSettings.h>
#include <pitstop/services/ads/UnityAdsSdk.h>

namespace pitstop {

void AdsIds_GT::on_create()
{
    auto& order = engine().globals<AdsIdsGlobals>();
    if (engine().reachability() != Reachability::NotReachable) {
        const auto& remote = *services().remote;
        order.AdPriority0 = remote.get_int("AdPriority0", 0);
        order.AdPriority1 = remote.get_int("AdPriority1", 1);
        order.AdPriority2 = remote.get_int("AdPriority2", 2);
        order.AdPriority3 = remote.get_int("AdPriority3", 3);
        order.AdPriority4 = remote.get_int("AdPriority4", 4);
        order.CB_Promotion = remote.get_bool("CB_promotion", false);
    } else {
        // Offline the remote service may still hold an earlier run's values; they are not to be trusted.
        order.AdPriority0 = 0;
        order.AdPriority1 = 1;
        order.AdPriority2 = 2;
        order.AdPriority3 = 3;
        order.AdPriority4 = 4;
        order.CB_Promotion = false;
    }

    auto& admob = engine().globals<AdMobGlobals>();
    admob.bannerPosition = bannerPosition;
    admob.bannerSize = bannerSize;

    services().unity->initialize(unityAdsId, false);

    admob.bannerID = adMobBanner;
    admob.interstitialID = adMobInterstitial;
    admob.appId = adAppId;

    engine().globals<LovinGlobals>().sdkKey = applovinSdkKey;
}

}
