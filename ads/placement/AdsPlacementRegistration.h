#pragma once
// Registers the ad-placement folder's components with a registry.
// Each class registers itself (its register_type); this calls each of the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/ads/placement/AdsCallerGT.h>
#include <pitstop/ads/placement/AdsIds_GT.h>
#include <pitstop/ads/placement/AppLovinAdEventListener.h>
#include <pitstop/ads/placement/ChartBoostListeners.h>
#include <pitstop/ads/placement/DestroyAdsLoadPannel.h>
#include <pitstop/ads/placement/InternetConnectivityCheck.h>
#include <pitstop/ads/placement/Lovin_GT.h>
#include <pitstop/ads/placement/ShowAds_GT.h>

namespace pitstop {

inline void register_ads_placement_components(Registry& r)
{
    AdsIds_GT::register_type(r);
    AdMob_GT::register_type(r);
    Lovin_GT::register_type(r);
    AppLovinAdEventListener::register_type(r);
    AdsCallerGT::register_type(r);
    InternetConnectivityCheck::register_type(r);
    DestroyAdsLoadPannel::register_type(r);
    ShowAds_GT::register_type(r);
    ChartBoostListeners::register_type(r);
}

}
