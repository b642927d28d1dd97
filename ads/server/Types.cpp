// Registers this folder's component types with the engine.

#include <pitstop/ads/server/AdmobManager.h>
#include <pitstop/ads/server/AdsCallingManager.h>
#include <pitstop/ads/server/UnityAds.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {

// Describes the object that holds the referenced component, or gives a JSON null when the
// reference is empty. It is a template because each of the three classes keeps its instance in a
// Ref of its own type.
template<class T>
Json describe_instance(const Ref<T>& instance)
{
    auto* c = instance.get();
    return c ? detail::describe_object(&c->object()) : Json(nullptr);
}

// The quoted names are separate from the C++ members, so renaming a member leaves the published
// name as it was. Two operations go through wrappers: StartLoadScreenDisplay hands the
// loadScreenDisplay coroutine to start_task, and SettingGameAdIdsToDataBase drops the bool that
// StoreEntries returns.
void register_dispatcher(Registry& r)
{
    using M = AdsCallingManager;
    // The static fields take the engine instead of a component, because the counters and the
    // instance live in AdsCallingManagerGlobals and not in any one dispatcher.
    TypeBuilder<M>(r, "AdsCallingManager")
        .field("serverUrlForLinks", &M::serverUrlForLinks)
        .field("admobAdsManager", &M::admobAdsManager)
        .field("unityAdsManger", &M::unityAdsManger)
        .field("adsContainer", &M::adsContainer)
        .field("isBannerAdPeriorityMatters", &M::isBannerAdPeriorityMatters)
        .field("bannerAdPeriority", &M::bannerAdPeriority)
        .field("isStaticAdPeriorityMatters", &M::isStaticAdPeriorityMatters)
        .field("staticAdPeriority", &M::staticAdPeriority)
        .field("isRewardedAdPeriorityMatters", &M::isRewardedAdPeriorityMatters)
        .field("rewardedAdPeriority", &M::rewardedAdPeriority)
        .state("fetchState", &M::fetchState)
        .state("initialAndFinalIndices",
            [](const M& m) {
                // Each entry becomes a pair of offsets: braces at bytes 1 and 40 give [1, 40], and
                // an entry whose closing brace is not paired yet gives [1, 0]. With no entries the
                // list stays an empty array.
                Json list = Json::array();
                for (const auto& i : m.initialAndFinalIndices)
                    list.push_back(Json::array({ i.GetStartIndex(), i.GetEndIndex() }));
                return list;
            })
        .state("jsonAdIdsForGames",
            [](const M& m) {
                Json list = Json::array();
                // The elements are views into the kept download, so each is copied into a string
                // of its own and the list does not depend on that buffer.
                for (auto text : m.jsonAdIdsForGames)
                    list.push_back(std::string(text));
                return list;
            })
        .state("IdsFoundCheck", [](const M& m) { return Json(m.IdsFoundCheck()); })
        .op("ShowBannerAd", &M::ShowBannerAd)
        .op("ShowStaticAd", &M::ShowStaticAd)
        .op("ShowVideoAd", &M::ShowVideoAd)
        .op("ShowRewardedAd", &M::ShowRewardedAd)
        .op("loadScreenDisplay", &M::StartLoadScreenDisplay)
        .op("SettingGameAdIdsToDataBase", &M::SettingGameAdIdsToDataBase)
        .op("SettingAdIdsInGame", &M::SettingAdIdsInGame)
        .static_field("bannerAdNum", [](Engine& e) { return Json(e.globals<AdsCallingManagerGlobals>().bannerAdNum); })
        .static_field("staticAdNum", [](Engine& e) { return Json(e.globals<AdsCallingManagerGlobals>().staticAdNum); })
        .static_field("AdsInstance",
            [](Engine& e) { return describe_instance(e.globals<AdsCallingManagerGlobals>().AdsInstance); });
}

// The three ad objects are reported only as booleans telling whether the pointer is set.
// haveInterstitial and haveRewarded are listed beside them because they ask the adapter's own
// checks instead.
void register_admob(Registry& r)
{
    using A = AdmobManager;
    TypeBuilder<A>(r, "AdmobManager")
        .field("app_id", &A::app_id)
        .field("banner_id", &A::banner_id)
        .field("interstitial_id", &A::interstitial_id)
        .field("rewarded_id", &A::rewarded_id)
        .field("AutoShowOnStartup", &A::AutoShowOnStartup)
        .state("bannerView", [](const A& a) { return Json(a.bannerView != nullptr); })
        .state("interstitial", [](const A& a) { return Json(a.interstitial != nullptr); })
        .state("rewardedAds", [](const A& a) { return Json(a.rewardedAds != nullptr); })
        .state("haveInterstitial", [](const A& a) { return Json(a.haveInterstitial()); })
        .state("haveRewarded", [](const A& a) { return Json(a.haveRewarded()); })
        .op("ShowBanner", &A::ShowBanner)
        .op("RequestBanner", &A::RequestBanner)
        .op("RequestInterstitial", &A::RequestInterstitial)
        .op("LoadInterstitial", &A::LoadInterstitial)
        .op("ShowInterstitial", &A::ShowInterstitial)
        .op("InitializeAppId", &A::InitializeAppId)
        .op("RequestRewarded", &A::RequestRewarded)
        .op("LoadRewarded", &A::LoadRewarded)
        .op("ShowRewarded", &A::ShowRewarded)
        .static_field("AdmobInstance",
            [](Engine& e) { return describe_instance(e.globals<AdmobManagerGlobals>().AdmobInstance); });
}

// The four HaveUnity states share the adapter's ready check, so they read false until CallAwake
// has set initialized. WaitForAd is published through StartWaitForAd, which starts the coroutine
// as a task.
void register_unity(Registry& r)
{
    using U = UnityAds;
    TypeBuilder<U>(r, "UnityAds")
        .field("androidGameId", &U::androidGameId)
        .field("iosGameId", &U::iosGameId)
        .field("testMode", &U::testMode)
        .state("initialized", &U::initialized)
        .state("HaveUnityVideoAdd", [](const U& u) { return Json(u.HaveUnityVideoAdd()); })
        .state("HaveUnityBannerAdd", [](const U& u) { return Json(u.HaveUnityBannerAdd()); })
        .state("HaveUnityRewardedAdd", [](const U& u) { return Json(u.HaveUnityRewardedAdd()); })
        .state("HaveUnityInterstitialAdd", [](const U& u) { return Json(u.HaveUnityInterstitialAdd()); })
        .op("CallAwake", &U::CallAwake)
        .op("ShowAd", &U::ShowAd)
        .op("ShowVideoAd", &U::ShowVideoAd)
        .op("ShowBanner", &U::ShowBanner)
        .op("ShowRewarded", &U::ShowRewarded)
        .op("ShowInterstitial", &U::ShowInterstitial)
        .op("WaitForAd", &U::StartWaitForAd)
        .static_field("UnityAdsInstance",
            [](Engine& e) { return describe_instance(e.globals<UnityAdsGlobals>().UnityAdsInstance); });
}

}

// Passes the one registry to each helper in turn. A further component needs its own helper and a
// call here, or this function will not register it.
void register_ads_server_types(Registry& r)
{
    register_dispatcher(r);
    register_admob(r);
    register_unity(r);
}

}
