#pragma once
// The placement ad system's configuration. Put one in the first scene, beside `AdMob_GT` and `Lovin_GT`:
// when it is created it reads the network order and the Chartboost switch from the remote settings (only
// while the device is online), initialises Unity Ads and hands the scene authors' identifiers to the
// adapters, which read them when they start. Every further copy that is created does all of it again.
//
//   auto& order = engine().globals<AdsIdsGlobals>();
//   if (order.AdPriority0 == 3) ... // AppLovin first
//
// Network numbers held by the priority slots: 0 Chartboost, 1 AdMob, 2 Unity Ads, 3 AppLovin; any other
// number ends the placement walk at that slot.

#include <pitstop/ads/placement/BannerPosition.h>
#include <pitstop/ads/placement/BannerSize.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

// Class-wide fields, one copy per app run.
struct AdsIdsGlobals {
    int AdPriority0 = 0;
    int AdPriority1 = 1;
    int AdPriority2 = 2;
    int AdPriority3 = 3;
    int AdPriority4 = 4; // kept, but the walk has four positions
    bool CB_Promotion = false;
    int adsCount = 0; // placement ad opportunities in this run; only `AdsCallerGT` changes it
};

class AdsIds_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    BannerPosition bannerPosition = BannerPosition::Bottom;
    BannerSize bannerSize = BannerSize::Banner;
    std::string chartboostId;
    std::string chartboostSignature;
    std::string adAppId;
    std::string adMobBanner;
    std::string adMobInterstitial;
    std::string applovinSdkKey;
    std::string unityAdsId;

    void on_create() override;
};

}
