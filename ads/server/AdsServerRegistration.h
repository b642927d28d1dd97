#pragma once
// Registers the ad-configuration folder's components with a registry.
// Each class registers itself (its register_type); this calls each of the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/ads/server/AdmobManager.h>
#include <pitstop/ads/server/AdsCallingManager.h>
#include <pitstop/ads/server/UnityAds.h>

namespace pitstop {

inline void register_ads_server_components(Registry& r)
{
    AdsCallingManager::register_type(r);
    AdmobManager::register_type(r);
    UnityAds::register_type(r);
}

}
