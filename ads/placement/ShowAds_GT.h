#pragma once
// Direct ad commands for buttons (test screens and menus). They go straight to the networks: no Chartboost
// switch, no "AdsShow" flag, no counters, no loading panel. On start it asks Chartboost to cache an
// interstitial for each of its four locations that has none.
//
// `simple` and `rewarded` are indicator objects that some commands switch off before they act. A Unity Ads
// rewarded video started here that finishes is credited through `Data_GT::RewardedAdWatched`; AppLovin's
// rewarded videos are credited by `Lovin_GT` when AppLovin approves them. Main thread only.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/services/ads/UnityAdsSdk.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class ShowAds_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    ObjectRef simple;
    ObjectRef rewarded;

    void on_start() override;

    void ChartBoostMMEnd();
    void ChartBoostGLEnd();
    void ChartBoostStatic();
    void ChartBoost();
    void AdMobBanner();
    void AdMobInterstitial();
    void HideAdMobBanner();
    void DestroyAdMobBanner();
    void ShowAppLovin();
    void ShowAppLovinRewarded();
    void ShowAppLovinBanner();
    void HideAppLovinBanner();
    void DestroyAppLovinBanner();
    void ShowUnity();
    void ShowUnityRewardedAd();
    void ShowRewardedAd();
    void ShowVungle();
    void VungleRewarded();
    void EnableRewarded();
    void EnableSimple();

    // The result of a rewarded show started here; it still credits when this screen has closed meanwhile.
    void HandleShowResult(UnityShowResult result);
    static void handle_show_result(Engine& engine, UnityShowResult result);

private:
    void chartboost_show_or_cache(std::string_view location);
    void indicators_off();
    void show_unity_rewarded();
};

}
