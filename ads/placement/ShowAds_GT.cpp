#include <pitstop/ads/placement/ShowAds_GT.h>

#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/engine/InRun.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/services/ads/AppLovinSdk.h>
#include <pitstop/services/ads/ChartboostSdk.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {
constexpr const char* kRewardedPlacement = "rewardedVideo";

void set_active(const ObjectRef& indicator, bool active)
{
    if (auto* o = indicator.get())
        o->set_active(active);
}
}

void ShowAds_GT::on_start()
{
    auto& cb = *services().chartboost;
    for (const char* location : { "MainMenuEnd", "MainMenuStart", "Static", "GameLoopEnd" }) {
        if (cb.has_interstitial(location))
            continue;
        cb.cache_interstitial(location);
        if (std::string_view(location) == "MainMenuStart")
            log_info("Cache ChartBoost MM Start");
    }
}

void ShowAds_GT::chartboost_show_or_cache(std::string_view location)
{
    auto& cb = *services().chartboost;
    if (cb.has_interstitial(location))
        cb.show_interstitial(location);
    else
        cb.cache_interstitial(location);
}

void ShowAds_GT::ChartBoostMMEnd() { chartboost_show_or_cache("MainMenuEnd"); }
void ShowAds_GT::ChartBoostGLEnd() { chartboost_show_or_cache("GameLoopEnd"); }
void ShowAds_GT::ChartBoostStatic() { chartboost_show_or_cache("Static"); }

void ShowAds_GT::ChartBoost()
{
    auto& cb = *services().chartboost;
    log_info("ChartBoost MainMenuStart");
    if (cb.has_interstitial("MainMenuStart")) {
        cb.show_interstitial("MainMenuStart");
        log_info("ChartBoost Shown MainMenuStart");
    } else {
        log_info("ChartBoost not available MainMenuStart");
        cb.cache_interstitial("MainMenuStart");
    }
}

void ShowAds_GT::AdMobBanner() { AdMob_GT::RequestBanner(engine()); }

void ShowAds_GT::AdMobInterstitial()
{
    if (AdMob_GT::IsInterstitialReady(engine()))
        AdMob_GT::ShowInterstitial(engine());
}

void ShowAds_GT::HideAdMobBanner() { AdMob_GT::HideBanner(engine()); }
void ShowAds_GT::DestroyAdMobBanner() { AdMob_GT::DestroyBanner(engine()); }

void ShowAds_GT::ShowAppLovin()
{
    auto& lovin = *services().applovin;
    if (lovin.has_preloaded_interstitial())
        lovin.show_interstitial();
}

void ShowAds_GT::indicators_off()
{
    set_active(rewarded, false);
    set_active(simple, false);
}

void ShowAds_GT::ShowAppLovinRewarded()
{
    indicators_off();
    auto& lovin = *services().applovin;
    if (lovin.is_rewarded_interstitial_ready())
        lovin.show_rewarded_interstitial();
}

void ShowAds_GT::ShowAppLovinBanner() { services().applovin->show_banner(AppLovinSdk::CENTER, AppLovinSdk::BOTTOM); }
void ShowAds_GT::HideAppLovinBanner() { services().applovin->hide_banner(); }
void ShowAds_GT::DestroyAppLovinBanner() {}

void ShowAds_GT::ShowUnity()
{
    indicators_off();
    auto& unity = *services().unity;
    if (unity.is_ready()) {
        set_active(simple, true);
        unity.show();
    }
}

void ShowAds_GT::show_unity_rewarded()
{
    services().unity->show(kRewardedPlacement,
        UnityShowOptions { in_run(engine(), [](Engine& e, UnityShowResult result) { handle_show_result(e, result); }) });
}

void ShowAds_GT::ShowUnityRewardedAd()
{
    indicators_off();
    if (services().unity->is_ready(kRewardedPlacement))
        show_unity_rewarded();
}

void ShowAds_GT::ShowRewardedAd()
{
    auto& lovin = *services().applovin;
    if (services().unity->is_ready(kRewardedPlacement))
        show_unity_rewarded();
    else if (lovin.is_rewarded_interstitial_ready())
        lovin.show_rewarded_interstitial();
}

void ShowAds_GT::ShowVungle() { indicators_off(); }
void ShowAds_GT::VungleRewarded() { indicators_off(); }
void ShowAds_GT::EnableRewarded() { set_active(rewarded, true); }
void ShowAds_GT::EnableSimple() { set_active(simple, true); }

void ShowAds_GT::HandleShowResult(UnityShowResult result) { handle_show_result(engine(), result); }

void ShowAds_GT::handle_show_result(Engine& engine, UnityShowResult result)
{
    switch (result) {
    case UnityShowResult::Failed:
        engine.log().error("The ad failed to be shown.");
        return;
    case UnityShowResult::Skipped:
        engine.log().info("The ad was skipped before reaching the end.");
        return;
    case UnityShowResult::Finished:
        engine.log().info("The ad was successfully shown.");
        Data_GT::RewardedAdWatched(engine);
        return;
    }
}

void ShowAds_GT::register_type(Registry& r)
{
    TypeBuilder<ShowAds_GT>(r, "ShowAds_GT")
        .field("simple", &ShowAds_GT::simple)
        .field("rewarded", &ShowAds_GT::rewarded)
        .op("ChartBoostMMEnd", &ShowAds_GT::ChartBoostMMEnd)
        .op("ChartBoostGLEnd", &ShowAds_GT::ChartBoostGLEnd)
        .op("ChartBoostStatic", &ShowAds_GT::ChartBoostStatic)
        .op("ChartBoost", &ShowAds_GT::ChartBoost)
        .op("AdMobBanner", &ShowAds_GT::AdMobBanner)
        .op("AdMobInterstitial", &ShowAds_GT::AdMobInterstitial)
        .op("HideAdMobBanner", &ShowAds_GT::HideAdMobBanner)
        .op("DestroyAdMobBanner", &ShowAds_GT::DestroyAdMobBanner)
        .op("ShowAppLovin", &ShowAds_GT::ShowAppLovin)
        .op("ShowAppLovinRewarded", &ShowAds_GT::ShowAppLovinRewarded)
        .op("ShowAppLovinBanner", &ShowAds_GT::ShowAppLovinBanner)
        .op("HideAppLovinBanner", &ShowAds_GT::HideAppLovinBanner)
        .op("DestroyAppLovinBanner", &ShowAds_GT::DestroyAppLovinBanner)
        .op("ShowUnity", &ShowAds_GT::ShowUnity)
        .op("ShowUnityRewardedAd", &ShowAds_GT::ShowUnityRewardedAd)
        .op("ShowRewardedAd", &ShowAds_GT::ShowRewardedAd)
        .op("ShowVungle", &ShowAds_GT::ShowVungle)
        .op("VungleRewarded", &ShowAds_GT::VungleRewarded)
        .op("EnableRewarded", &ShowAds_GT::EnableRewarded)
        .op("EnableSimple", &ShowAds_GT::EnableSimple);
}

}
