/*
 * Publishes the scene-authored ad settings to the places the rest of the placement system reads
 * them from. Creation fills the network order and the Chartboost switch, starts Unity Ads, then
 * copies the AdMob and AppLovin values into those adapters' globals. All of this is state of the
 * engine rather than of the component, so it has to be in place before the adapters start and read
 * it, and the last copy created decides the values.
 */
#include <pitstop/ads/placement/AdsIds_GT.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/ads/placement/Lovin_GT.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/RemoteSettings.h>
#include <pitstop/services/ads/UnityAdsSdk.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void AdsIds_GT::on_create()
{
    auto& order = engine().globals<AdsIdsGlobals>();
    bool online = engine().reachability() != Reachability::NotReachable;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("remote-order-read-offline")) // the service's cached values trusted offline too
        online = true;
#endif
    // Both branches assign all six values, so nothing from an earlier copy survives: if a first
    // copy read 3 into AdPriority0 while online and a second is created offline, the slot goes
    // back to 0.
    if (online) {
        const auto& remote = *services().remote;
        // Each fallback equals the value the offline branch assigns, which keeps the default order
        // 0, 1, 2, 3, 4 in both cases. A change to one list belongs in the other too.
        order.AdPriority0 = remote.get_int("AdPriority0", 0);
        order.AdPriority1 = remote.get_int("AdPriority1", 1);
        order.AdPriority2 = remote.get_int("AdPriority2", 2);
        order.AdPriority3 = remote.get_int("AdPriority3", 3);
        order.AdPriority4 = remote.get_int("AdPriority4", 4);
        // The remote key is spelled with a small p, unlike the field and its registered name.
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

void AdsIds_GT::register_type(Registry& r)
{
    // The getters look the globals up in the engine they are handed on each call, so they report
    // current values and not those at registration.
    auto ids = [](Engine& e) -> AdsIdsGlobals& { return e.globals<AdsIdsGlobals>(); };
    TypeBuilder<AdsIds_GT>(r, "AdsIds_GT")
        .field("bannerPosition", &AdsIds_GT::bannerPosition)
        .field("bannerSize", &AdsIds_GT::bannerSize)
        .field("chartboostId", &AdsIds_GT::chartboostId)
        .field("chartboostSignature", &AdsIds_GT::chartboostSignature)
        .field("adAppId", &AdsIds_GT::adAppId)
        .field("adMobBanner", &AdsIds_GT::adMobBanner)
        .field("adMobInterstitial", &AdsIds_GT::adMobInterstitial)
        .field("applovinSdkKey", &AdsIds_GT::applovinSdkKey)
        .field("unityAdsId", &AdsIds_GT::unityAdsId)
        .static_field("AdPriority0", [ids](Engine& e) { return Json(ids(e).AdPriority0); })
        .static_field("AdPriority1", [ids](Engine& e) { return Json(ids(e).AdPriority1); })
        .static_field("AdPriority2", [ids](Engine& e) { return Json(ids(e).AdPriority2); })
        .static_field("AdPriority3", [ids](Engine& e) { return Json(ids(e).AdPriority3); })
        .static_field("AdPriority4", [ids](Engine& e) { return Json(ids(e).AdPriority4); })
        .static_field("CB_Promotion", [ids](Engine& e) { return Json(ids(e).CB_Promotion); })
        .static_field("adsCount", [ids](Engine& e) { return Json(ids(e).adsCount); });
}

}
