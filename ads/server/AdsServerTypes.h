#pragma once
// The ad-configuration folder's component types.
// Each class registers itself (its register_type); this list names the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/ads/server/AdmobManager.h>
#include <pitstop/ads/server/AdsCallingManager.h>
#include <pitstop/ads/server/UnityAds.h>

namespace pitstop {

inline void register_ads_server_types(Registry& r)
{
    AdsCallingManager::register_type(r);
    AdmobManager::register_type(r);
    UnityAds::register_type(r);
}

}
