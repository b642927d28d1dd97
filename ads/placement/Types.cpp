// Registers this folder's component types with the engine.

#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/ads/placement/AdsCallerGT.h>
#include <pitstop/ads/placement/AdsIds_GT.h>
#include <pitstop/ads/placement/AppLovinAdEventListener.h>
#include <pitstop/ads/placement/ChartBoostListeners.h>
#include <pitstop/ads/placement/DestroyAdsLoadPannel.h>
#include <pitstop/ads/placement/InternetConnectivityCheck.h>
#include <pitstop/ads/placement/Lovin_GT.h>
#include <pitstop/ads/placement/ShowAds_GT.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {

// Gives the text under which `register_admob` reports the position. The overload for sizes below
// is chosen by the argument's type.
const char* name_of(AdMobAdPosition position)
{
    // There is no `default`, so a compiler that checks enum switches can point out an enumerator
    // added later without a name.
    switch (position) {
    case AdMobAdPosition::Top: return "Top";
    case AdMobAdPosition::Bottom: return "Bottom";
    case AdMobAdPosition::TopLeft: return "TopLeft";
    case AdMobAdPosition::TopRight: return "TopRight";
    case AdMobAdPosition::BottomLeft: return "BottomLeft";
    case AdMobAdPosition::BottomRight: return "BottomRight";
    case AdMobAdPosition::Center: return "Center";
    }
    // Reached only by a value outside the listed enumerators, for example one cast from an
    // integer; the caller still gets a printable string and not a null pointer.
    return "?";
}

// Works as the overload for positions does, with "?" for an unlisted value. It takes a size that
// is present: the caller must test the optional `adSize` before dereferencing it.
const char* name_of(AdMobAdSize size)
{
    switch (size) {
    case AdMobAdSize::Banner: return "Banner";
    case AdMobAdSize::SmartBanner: return "SmartBanner";
    case AdMobAdSize::MediumRectangle: return "MediumRectangle";
    case AdMobAdSize::IABBanner: return "IABBanner";
    case AdMobAdSize::Leaderboard: return "Leaderboard";
    }
    return "?";
}

void register_ads_ids(Registry& r)
{
    // The explicit reference return type matters: with plain deduction the lambda would return a
    // copy of the whole globals struct on every read. The field readers below capture `ids` by
    // value, because a reference to this local would dangle once the function returns.
    auto ids = [](Engine& e) -> AdsIdsGlobals& { return e.globals<AdsIdsGlobals>(); };
    // The instance settings are bound through member pointers, while the static fields belong to
    // no instance and are read from the globals of the engine passed in. A reader therefore gives
    // the value at the time it is called, not the one at registration.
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

// Registers the AdMob component together with a view of its class-wide state. That state holds
// more than plain values, so several readers translate it: enums become text, the optional size
// may become null, and the ad objects are reduced to whether they exist.
void register_admob(Registry& r)
{
    // Returns a reference for the same reason as `ids` above: the readers look at the engine's own
    // globals and must not copy them.
    auto g = [](Engine& e) -> AdMobGlobals& { return e.globals<AdMobGlobals>(); };
    // The operation names start with a capital but are bound to the lower-case instance methods.
    // The capitalised functions, such as `AdMob_GT::HideBanner`, are the ones other code calls
    // with an engine. Among the static fields, `adSize` reads as null until a size is set and then
    // as its name, for example "SmartBanner"; `bannerView` and `interstitial` read as true or
    // false.
    TypeBuilder<AdMob_GT>(r, "AdMob_GT")
        .field("testDeviceId", &AdMob_GT::testDeviceId)
        .op("RequestBanner", &AdMob_GT::requestBanner)
        .op("RequestInterstitial", &AdMob_GT::requestInterstitial)
        .op("ShowInterstitial", &AdMob_GT::showInterstitial)
        .op("HideBanner", &AdMob_GT::hideBanner)
        .op("DestroyBanner", &AdMob_GT::destroyBanner)
        .static_field("appId", [g](Engine& e) { return Json(g(e).appId); })
        .static_field("bannerID", [g](Engine& e) { return Json(g(e).bannerID); })
        .static_field("interstitialID", [g](Engine& e) { return Json(g(e).interstitialID); })
        .static_field("bannerSize", [g](Engine& e) { return FieldCodec<BannerSize>::encode(g(e).bannerSize); })
        .static_field("bannerPosition",
            [g](Engine& e) { return FieldCodec<BannerPosition>::encode(g(e).bannerPosition); })
        .static_field("adSize", [g](Engine& e) { return g(e).adSize ? Json(name_of(*g(e).adSize)) : Json(nullptr); })
        .static_field("adPosition", [g](Engine& e) { return Json(name_of(g(e).adPosition)); })
        .static_field("bannerView", [g](Engine& e) { return Json(g(e).bannerView != nullptr); })
        .static_field("interstitial", [g](Engine& e) { return Json(g(e).interstitial != nullptr); })
        .static_field("testDevice", [g](Engine& e) { return Json(g(e).testDevice); });
}

// Registers the two components that handle AppLovin events. Both offer an operation called
// `onAppLovinEventReceived`, so that name alone does not tell which type is meant.
void register_applovin(Registry& r)
{
    // `Lovin_GT::register_type` holds the same list, and this function does not call it; a member
    // added to one has to be added to the other.
    TypeBuilder<Lovin_GT>(r, "Lovin_GT")
        .field("MenuSceneName", &Lovin_GT::MenuSceneName)
        .state("ActiveSceneName", &Lovin_GT::ActiveSceneName)
        .state("count", &Lovin_GT::count)
        .op("onAppLovinEventReceived", &Lovin_GT::onAppLovinEventReceived)
        .static_field("sdkKey", [](Engine& e) { return Json(e.globals<LovinGlobals>().sdkKey); });
    TypeBuilder<AppLovinAdEventListener>(r, "AppLovinAdEventListener")
        .op("onAppLovinEventReceived", &AppLovinAdEventListener::onAppLovinEventReceived);
}

void register_caller(Registry& r)
{
    // Each string is separate from the member pointer beside it. Renaming a C++ member leaves the
    // registered name unchanged, and correcting the spelling of a string changes the name that
    // lookups must use.
    TypeBuilder<AdsCallerGT>(r, "AdsCallerGT")
        .field("AdLoadingPannel", &AdsCallerGT::AdLoadingPannel)
        .field("adLocation", &AdsCallerGT::adLocation)
        .state("count", &AdsCallerGT::count)
        .state("isMainMenuEnd", &AdsCallerGT::isMainMenuEnd)
        .state("isMainMenuStart", &AdsCallerGT::isMainMenuStart)
        .state("isGameLoopEnd", &AdsCallerGT::isGameLoopEnd)
        .state("isStatic", &AdsCallerGT::isStatic)
        .state("AdloadP", &AdsCallerGT::AdloadP)
        .op("WaitToAdLoad", &AdsCallerGT::WaitToAdLoad)
        .op("ShowMainMenuAd", &AdsCallerGT::ShowMainMenuAd)
        .op("ShowSelectionAd", &AdsCallerGT::ShowSelectionAd)
        .op("ShowPauseAd", &AdsCallerGT::ShowPauseAd)
        .op("ShowGameEndAd", &AdsCallerGT::ShowGameEndAd)
        .op("AdSequence", &AdsCallerGT::AdSequence)
        .op("AdCallMnager", &AdsCallerGT::AdCallMnager)
        .op("ChartBoostInterstitalGameLoopEnd", &AdsCallerGT::ChartBoostInterstitalGameLoopEnd)
        .op("ChartBoostInterstitalStatic", &AdsCallerGT::ChartBoostInterstitalStatic)
        .op("ChartBoostInterstitalMainMenuEnd", &AdsCallerGT::ChartBoostInterstitalMainMenuEnd)
        .op("ChartBoostInterstitalMainMenuStart", &AdsCallerGT::ChartBoostInterstitalMainMenuStart)
        .op("AdmobInterstitail", &AdsCallerGT::AdmobInterstitail)
        .op("UnityInterstitail", &AdsCallerGT::UnityInterstitail)
        .op("ApplovinInterstial", &AdsCallerGT::ApplovinInterstial);
    TypeBuilder<InternetConnectivityCheck>(r, "InternetConnectivityCheck")
        .field("targetAddress", &InternetConnectivityCheck::targetAddress)
        .field("timeOut", &InternetConnectivityCheck::timeOut)
        .state("tempTime", &InternetConnectivityCheck::tempTime)
        .state("busy", &InternetConnectivityCheck::busy)
        .static_field("_instance", [](Engine& e) {
            // The static instance is a reference to a component, so it is reported as the path of
            // the object that carries it, or as null while the reference yields none.
            auto* probe = e.globals<ConnectivityGlobals>()._instance.get();
            return probe ? Json(probe->object().path()) : Json(nullptr);
        });
    // Only the type's name is registered: it exposes no settings, state or operations here.
    // Creating the temporary builder is the whole step.
    TypeBuilder<DestroyAdsLoadPannel>(r, "DestroyAdsLoadPannel");
}

// Registers the ad commands under the names of their methods; none of them takes an argument.
// `HandleShowResult` is left out of the operations, since it takes a Unity result and can credit a
// reward.
void register_commands(Registry& r)
{
    // Must stay in step with `ShowAds_GT::register_type`, which repeats this list and is not
    // called from here.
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
    TypeBuilder<ChartBoostListeners>(r, "ChartBoostListeners");
}

}

// The single way into this file's registrations: the functions above have internal linkage, so a
// new one has no effect until it is called here. Together the five calls cover nine component
// types, one for each placement header included at the top.
void register_ads_placement_types(Registry& r)
{
    register_ads_ids(r);
    register_admob(r);
    register_applovin(r);
    register_caller(r);
    register_commands(r);
}

}
