#pragma once
// The server-configured system's Unity Ads adapter. The dispatcher's fetch task sets `androidGameId` and
// calls CallAwake once, which initialises the SDK; afterwards the dispatcher asks a readiness operation and
// shows through the matching show operation:
//
//   if (unity.HaveUnityRewardedAdd()) unity.ShowRewarded();   // placement "rewardedVideo"
//
// Every show goes through ShowAd, whose result callback only logs. Until CallAwake has run on this adapter
// readiness answers false and shows do nothing, whatever another part of the game did with the SDK.
// WaitForAd freezes game time while an ad is on screen (nothing in the game starts it). The first adapter
// whose CallAwake runs is UnityAdsInstance; a later one initialises the SDK too, then removes its object.

#include <pitstop/engine/Component.h>
#include <pitstop/services/ads/UnityAdsSdk.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class UnityAds;

// Class-wide fields, one copy per app run.
struct UnityAdsGlobals {
    Ref<UnityAds> UnityAdsInstance;
};

class UnityAds : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr const char* kVideo = "video";
    static constexpr const char* kBanner = "banner";
    static constexpr const char* kRewardedVideo = "rewardedVideo";
    static constexpr const char* kInterstitial = "interstitial";

    std::string androidGameId = "18658";
    std::string iosGameId = "18659";
    bool testMode = false;

    bool initialized = false; // CallAwake has run on this adapter

    void CallAwake();
    void ShowAd(std::string placement);

    void ShowVideoAd() { ShowAd(kVideo); }
    void ShowBanner() { ShowAd(kBanner); }
    void ShowRewarded() { ShowAd(kRewardedVideo); }
    void ShowInterstitial() { ShowAd(kInterstitial); }
    bool HaveUnityVideoAdd() const { return ready(kVideo); }
    bool HaveUnityBannerAdd() const { return ready(kBanner); }
    bool HaveUnityRewardedAdd() const { return ready(kRewardedVideo); }
    bool HaveUnityInterstitialAdd() const { return ready(kInterstitial); }

    void AdCallbackhandler(UnityShowResult result);

    Task<> WaitForAd();
    void StartWaitForAd() { start_task(WaitForAd()); }

private:
    bool ready(std::string_view placement) const;
};

}
