/*
 * Runs single ad commands against Chartboost, AdMob, AppLovin and Unity Ads, and records the show
 * and load commands in the request trace. A typical command opens a `DirectRequest`, asks whether
 * the network has an ad, and shows it or takes the fallback named in the same question. Unity's
 * rewarded result comes back later through a callback that needs the engine but not this
 * component. Keeping AppLovin's ads loaded is left to `Lovin_GT`; the commands here just test for
 * them.
 */
#include <pitstop/ads/placement/ShowAds_GT.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/engine/InRun.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/services/ads/AppLovinSdk.h>
#include <pitstop/services/ads/ChartboostSdk.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/services/Trace.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {
constexpr const char* kRewardedPlacement = "rewardedVideo";

// An indicator whose reference yields no object is passed over, so the commands also work on a
// screen that has none.
void set_active(const ObjectRef& indicator, bool active)
{
    if (auto* o = indicator.get())
        o->set_active(active);
}

// Each command is one request of the trace, labelled with the command's name; it ends within the call.
struct DirectRequest {
    RequestTrace trace;
    DirectRequest(Services& services, const char* label, std::vector<std::string> order)
        : trace(RequestTrace::begin(services.trace, label, AdSystem::Direct, std::move(order)))
    {
    }
    // Runs on every way out of a command, also after `shown`, so no branch has to close the trace
    // itself. The request must be a named local: a temporary would end before the first question
    // is asked.
    ~DirectRequest() { trace.none("nobody ready"); }
};

// Gives the trace label for a location. Whatever is not matched here is labelled as Static, so a
// new location passed to `chartboost_show_or_cache` needs its own branch. MainMenuStart has none
// because `ChartBoost` writes its label directly.
const char* chartboost_label(std::string_view location)
{
    if (location == "MainMenuEnd")
        return "ChartBoostMMEnd";
    if (location == "GameLoopEnd")
        return "ChartBoostGLEnd";
    return "ChartBoostStatic";
}
}

void ShowAds_GT::on_start()
{
    auto& cb = *services().chartboost;
    for (const char* location : { "MainMenuEnd", "MainMenuStart", "Static", "GameLoopEnd" }) {
        if (cb.has_interstitial(location))
            continue;
        cb.cache_interstitial(location);
        // `location` is a `const char*`; without the string_view, `==` would compare addresses
        // instead of characters.
        if (std::string_view(location) == "MainMenuStart")
            log_info("Cache ChartBoost MM Start");
    }
}

// Shows the location's interstitial if one is cached; otherwise it asks for one and shows nothing
// this time. For example, with GameLoopEnd empty, `ChartBoostGLEnd` only starts the caching, and a
// later press shows the ad once it has arrived. The words "show" and "cache" given to `ask` name
// the two branches, so they must change with them.
void ShowAds_GT::chartboost_show_or_cache(std::string_view location)
{
    auto& cb = *services().chartboost;
    DirectRequest request(services(), chartboost_label(location), { "chartboost" });
    if (request.trace.ask(AdNetwork::Chartboost, "cached?", cb.has_interstitial(location), "show", "cache", "interstitial")) {
        cb.show_interstitial(location);
        request.trace.shown(AdNetwork::Chartboost);
    } else {
        cb.cache_interstitial(location);
    }
}

void ShowAds_GT::ChartBoostMMEnd() { chartboost_show_or_cache("MainMenuEnd"); }
void ShowAds_GT::ChartBoostGLEnd() { chartboost_show_or_cache("GameLoopEnd"); }
void ShowAds_GT::ChartBoostStatic() { chartboost_show_or_cache("Static"); }

// Follows the same show-or-cache path as `chartboost_show_or_cache`, but for MainMenuStart and
// with log lines for the press and its outcome. A change to one path probably belongs in the other
// too.
void ShowAds_GT::ChartBoost()
{
    auto& cb = *services().chartboost;
    log_info("ChartBoost MainMenuStart");
    DirectRequest request(services(), "ChartBoost", { "chartboost" });
    if (request.trace.ask(AdNetwork::Chartboost, "cached?", cb.has_interstitial("MainMenuStart"), "show", "cache", "interstitial")) {
        cb.show_interstitial("MainMenuStart");
        request.trace.shown(AdNetwork::Chartboost);
        log_info("ChartBoost Shown MainMenuStart");
    } else {
        log_info("ChartBoost not available MainMenuStart");
        cb.cache_interstitial("MainMenuStart");
    }
}

void ShowAds_GT::AdMobBanner()
{
    DirectRequest request(services(), "AdMobBanner", { "admob" });
    // A banner has no readiness question, so the trace gets a plain load step. No `shown` follows,
    // since this command only requests the banner.
    request.trace.step(AdNetwork::AdMob, "", "", "load", "banner");
    AdMob_GT::RequestBanner(engine());
}

void ShowAds_GT::AdMobInterstitial()
{
    DirectRequest request(services(), "AdMobInterstitial", { "admob" });
    // `NotReadyAction` supplies the trace's word for the not-ready case. It is evaluated even when
    // an interstitial is ready, because arguments are computed before the call.
    if (request.trace.ask(AdNetwork::AdMob, "ready?", AdMob_GT::IsInterstitialReady(engine()), "show", AdMob_GT::NotReadyAction(engine()), "interstitial")) {
        AdMob_GT::ShowInterstitial(engine());
        request.trace.shown(AdNetwork::AdMob);
    }
}

void ShowAds_GT::HideAdMobBanner() { AdMob_GT::HideBanner(engine()); }
void ShowAds_GT::DestroyAdMobBanner() { AdMob_GT::DestroyBanner(engine()); }

void ShowAds_GT::ShowAppLovin()
{
    auto& lovin = *services().applovin;
    DirectRequest request(services(), "ShowAppLovin", { "applovin" });
    // When nothing is preloaded the command does nothing more: new preloads come from `Lovin_GT`,
    // at start and when an ad is shown.
    if (request.trace.ask(AdNetwork::AppLovin, "ready?", lovin.has_preloaded_interstitial(), "show", "skip", "interstitial")) {
        lovin.show_interstitial();
        request.trace.shown(AdNetwork::AppLovin);
    }
}

void ShowAds_GT::indicators_off()
{
    set_active(rewarded, false);
    set_active(simple, false);
}

void ShowAds_GT::ShowAppLovinRewarded()
{
    // Both indicators go off before the readiness question, so they end up off even when no video
    // is ready.
    indicators_off();
    auto& lovin = *services().applovin;
    DirectRequest request(services(), "ShowAppLovinRewarded", { "applovin" });
    if (request.trace.ask(AdNetwork::AppLovin, "ready?", lovin.is_rewarded_interstitial_ready(), "show", "skip", "rewarded")) {
        lovin.show_rewarded_interstitial();
        request.trace.shown(AdNetwork::AppLovin);
    }
}

void ShowAds_GT::ShowAppLovinBanner()
{
    DirectRequest request(services(), "ShowAppLovinBanner", { "applovin" });
    request.trace.step(AdNetwork::AppLovin, "", "", "show", "banner");
    services().applovin->show_banner(AppLovinSdk::CENTER, AppLovinSdk::BOTTOM);
    request.trace.shown(AdNetwork::AppLovin);
}
void ShowAds_GT::HideAppLovinBanner() { services().applovin->hide_banner(); }
void ShowAds_GT::DestroyAppLovinBanner() {}

void ShowAds_GT::ShowUnity()
{
    indicators_off();
    auto& unity = *services().unity;
    DirectRequest request(services(), "ShowUnity", { "unity" });
    if (request.trace.ask(AdNetwork::Unity, "ready?", unity.is_ready(), "show", "skip", "interstitial")) {
        // `simple` comes on only when an ad is about to show. The plain `show()` passes no result
        // handler, so this ad earns no credit.
        set_active(simple, true);
        unity.show();
        request.trace.shown(AdNetwork::Unity);
    }
}

// Starts the rewarded placement; callers ask `is_ready` for that same placement first. The handler
// captures nothing and receives the engine as an argument. Capturing `this` to call
// `HandleShowResult` would leave a dangling pointer if the component were destroyed while the
// video plays.
void ShowAds_GT::show_unity_rewarded()
{
    services().unity->show(kRewardedPlacement,
        UnityShowOptions { first_result_only(in_run(engine(), [](Engine& e, UnityShowResult result) { handle_show_result(e, result); })) });
}

void ShowAds_GT::ShowUnityRewardedAd()
{
    indicators_off();
    DirectRequest request(services(), "ShowUnityRewardedAd", { "unity" });
    bool ready = services().unity->is_ready(kRewardedPlacement);
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("rewarded-command-asks-default-placement")) // the interstitial's question copied
        ready = services().unity->is_ready();
#endif
    if (request.trace.ask(AdNetwork::Unity, "ready?", ready, "show", "skip", "rewarded")) {
        show_unity_rewarded();
        request.trace.shown(AdNetwork::Unity);
    }
}

// Tries Unity first and asks AppLovin only if Unity is not ready, so one press starts at most one
// video. With Unity empty and AppLovin loaded, the trace holds two questions and one show. The
// order given to `DirectRequest` must match the order of the branches. The indicators are left as
// they are.
void ShowAds_GT::ShowRewardedAd()
{
    auto& lovin = *services().applovin;
    DirectRequest request(services(), "ShowRewardedAd", { "unity", "applovin" });
    auto& trace = request.trace;
    if (trace.ask(AdNetwork::Unity, "ready?", services().unity->is_ready(kRewardedPlacement), "show", "skip", "rewarded")) {
        show_unity_rewarded();
        trace.shown(AdNetwork::Unity);
    } else if (trace.ask(AdNetwork::AppLovin, "ready?", lovin.is_rewarded_interstitial_ready(), "show", "skip", "rewarded")) {
        lovin.show_rewarded_interstitial();
        trace.shown(AdNetwork::AppLovin);
    }
}

void ShowAds_GT::ShowVungle() { indicators_off(); }
void ShowAds_GT::VungleRewarded() { indicators_off(); }
void ShowAds_GT::EnableRewarded() { set_active(rewarded, true); }
void ShowAds_GT::EnableSimple() { set_active(simple, true); }

void ShowAds_GT::HandleShowResult(UnityShowResult result) { handle_show_result(engine(), result); }

// Only Finished credits the reward; Failed and Skipped just log. Nothing here remembers earlier
// results, so passing Finished twice credits twice.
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

// `register_commands` in Types.cpp lists the same members for this type; a command added to one
// list has to be added to the other.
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
