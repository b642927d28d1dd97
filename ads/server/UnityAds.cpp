/*
 * Puts a component in front of the engine's Unity Ads service. CallAwake opens the gate by setting
 * initialized; each show then passes through ShowAd, which asks ready first and routes the SDK's
 * result to AdCallbackhandler. WaitForAd stands apart: it only watches whether an ad is showing
 * and holds the time scale at 0 meanwhile.
 */
#include <pitstop/ads/server/UnityAds.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void UnityAds::CallAwake()
{
    services().unity->initialize(androidGameId, testMode);
    initialized = true;
    auto& g = engine().globals<UnityAdsGlobals>();
    // The first adapter to get here keeps the slot. Call this once per adapter: a second call
    // finds the slot taken and removes the object, even if the slot holds this very adapter.
    if (!g.UnityAdsInstance)
        g.UnityAdsInstance = this;
    else
        engine().remove(object());
}

bool UnityAds::ready(std::string_view placement) const
{
    // The flag is tested first, so the SDK is not asked about a placement before this adapter has
    // initialised it.
    return initialized && services().unity->is_ready(placement);
}

void UnityAds::ShowAd(std::string placement)
{
    // The SDK takes the empty name for its default placement.
    UnityShowOptions options { first_result_only(while_alive([this](UnityShowResult r) { AdCallbackhandler(r); })) };
    // When the placement is not ready the request is dropped without a log line, and the result
    // callback does not run.
    if (ready(placement))
        services().unity->show(placement, std::move(options));
}

void UnityAds::AdCallbackhandler(UnityShowResult result)
{
    switch (result) {
    case UnityShowResult::Failed:
        log_info("I swear this has never happened to me before");
        break;
    case UnityShowResult::Skipped:
        log_info("Ad skipped. Son, I am dissapointed in you");
        break;
    case UnityShowResult::Finished:
        log_info("Ad Finished. Rewarding player...");
        break;
    }
}

Task<> UnityAds::WaitForAd()
{
    // The scale found here is put back at the end, so a game running at 0.5 returns to 0.5 and not
    // to 1.
    const double scale = engine().time_scale();
    engine().set_time_scale(0);
    // One frame passes before the first poll, so an ad that is not yet showing at the call has
    // that long to appear.
    co_await next_frame();
    while (services().unity->is_showing())
        co_await next_frame();
    engine().set_time_scale(scale);
}

void UnityAds::register_type(Registry& r)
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
            [](Engine& e) { return detail::describe_component(e.globals<UnityAdsGlobals>().UnityAdsInstance); });
}

}
