#pragma once
// The server-configured system's AdMob adapter: one banner, one interstitial and the SDK's shared rewarded
// video. The dispatcher's fetch task fills the four ids and then calls, in this order,
//
//   RequestBanner(); RequestInterstitial(); InitializeAppId(); RequestRewarded();
//
// after which the dispatcher asks haveInterstitial / haveRewarded and shows. Every show of an interstitial or
// rewarded video starts the next load at once. Event handlers only log, except the banner's loaded handler,
// which shows the banner when AutoShowOnStartup is set; nothing here credits a reward.
// Before set-up (no request made yet in this run) readiness answers false, ShowBanner does nothing and the
// other shows only log that nothing is ready. The first adapter created is AdmobInstance; later ones remove
// their own object. Main thread only; the SDK raises the handlers at frame boundaries.

#include <pitstop/services/ads/AdMobSdk.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <memory>
#include <string>

namespace pitstop {

class AdmobManager;

// Class-wide fields, one copy per app run.
struct AdmobManagerGlobals {
    Ref<AdmobManager> AdmobInstance;
};

class AdmobManager : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    std::string app_id;
    std::string banner_id;
    std::string interstitial_id;
    std::string rewarded_id;
    bool AutoShowOnStartup = true;

    std::shared_ptr<AdMobBanner> bannerView;
    std::shared_ptr<AdMobInterstitial> interstitial;
    std::shared_ptr<AdMobRewardedVideo> rewardedAds;

    void on_create() override;

    void ShowBanner();
    AdMobRequest CreateAdRequest() const;
    void RequestBanner();
    void RequestInterstitial();
    bool haveInterstitial() const;
    void LoadInterstitial() { RequestInterstitial(); }
    void ShowInterstitial();
    void InitializeAppId();
    void RequestRewarded();
    bool haveRewarded() const;
    void LoadRewarded() { RequestRewarded(); }
    void ShowRewarded();

    // Banner events.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpened();
    void HandleAdClosed();
    void HandleAdLeftApplication();
    // Interstitial events.
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialLeftApplication();
    // Rewarded-video events.
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();
};

}
