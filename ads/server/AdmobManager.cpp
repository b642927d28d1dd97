/*
 * Connects the app's ad calls to the AdMob SDK. A request creates or reuses an SDK object,
 * subscribes the handlers and then starts the load with an empty ad request; a show asks readiness
 * where the format has it and then requests the next ad. The SDK answers later through the
 * handlers, which come back into this component. The ids are read at the moment of a request, so
 * they must be filled in before it, and the rewarded path stays idle until InitializeAppId has
 * fetched the shared video object.
 */
#include <pitstop/ads/server/AdmobManager.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

// The first instance claims the app-wide slot. A later one finds the slot taken and has its whole
// object removed, so the first keeps its ids and loaded ads.
void AdmobManager::on_create()
{
    auto& g = engine().globals<AdmobManagerGlobals>();
    if (!g.AdmobInstance)
        g.AdmobInstance = this;
    else
        engine().remove(object());
}

// Shows the banner made by the last RequestBanner. Asks no readiness question, unlike the
// interstitial and rewarded shows.
void AdmobManager::ShowBanner()
{
    if (bannerView)
        bannerView->show();
}

AdMobRequest AdmobManager::CreateAdRequest() const
{
    return AdMobRequest {};
}

// Each call makes a new banner from the current banner_id and drops this component's hold on the
// previous one. Changing banner_id afterwards has no effect until the next call.
void AdmobManager::RequestBanner()
{
    bannerView = services().admob->create_banner(banner_id, AdMobAdSize::SmartBanner, AdMobAdPosition::Top);
    // The handlers die with this adapter: the SDK may still report a load after the adapter has gone.
    auto& events = bannerView->events;
    events.loaded = while_alive([this] { HandleAdLoaded(); });
    events.failed_to_load = while_alive([this](const std::string& m) { HandleAdFailedToLoad(m); });
    events.opening = while_alive([this] { HandleAdOpened(); });
    events.closed = while_alive([this] { HandleAdClosed(); });
    events.leaving_application = while_alive([this] { HandleAdLeftApplication(); });
    // Load comes after the subscriptions, so no result can arrive before its handler is in place.
    bannerView->load(CreateAdRequest());
}

// Makes a fresh interstitial for each load, because the unit id is given at creation.
// ShowInterstitial calls this again after each attempt, so the handlers have to be attached anew
// to every object.
void AdmobManager::RequestInterstitial()
{
    interstitial = services().admob->create_interstitial(interstitial_id);
    auto& events = interstitial->events;
    events.loaded = while_alive([this] { HandleInterstitialLoaded(); });
    events.failed_to_load = while_alive([this](const std::string& m) { HandleInterstitialFailedToLoad(m); });
    events.opening = while_alive([this] { HandleInterstitialOpened(); });
    events.closed = while_alive([this] { HandleInterstitialClosed(); });
    events.leaving_application = while_alive([this] { HandleInterstitialLeftApplication(); });
    interstitial->load(CreateAdRequest());
}

bool AdmobManager::haveInterstitial() const
{
    // The null test comes first, so asking before the first request answers false instead of
    // dereferencing an empty pointer.
    return interstitial && interstitial->is_loaded();
}

// Shows the interstitial if it is loaded, then requests another whether or not one was shown. A
// call that finds the ad still loading therefore replaces that object with a new request.
void AdmobManager::ShowInterstitial()
{
    if (haveInterstitial())
        interstitial->show();
    else
        log_info("Interstitial is not ready yet");
    // Before the fetch task's first request there is no id to load with yet.
    if (interstitial) {
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("next-interstitial-with-banner-unit")) // the banner's unit taken for the next one
            interstitial_id = banner_id;
#endif
        RequestInterstitial();
    }
}

// Starts the SDK with app_id and keeps its rewarded video object. It has to run before
// RequestRewarded, which returns at once while rewardedAds is null.
void AdmobManager::InitializeAppId()
{
    services().admob->initialize(app_id);
    rewardedAds = services().admob->rewarded_video();
}

// Subscribes to the shared video object and loads it. Unlike the other two formats, the unit id
// goes to load instead of to a create call, so the same object serves one load after another.
void AdmobManager::RequestRewarded()
{
    if (!rewardedAds)
        return;
    // The rewarded video is the SDK's, shared by the process: setting these replaces earlier subscribers.
    auto& events = rewardedAds->events;
    events.loaded = while_alive([this] { HandleRewardBasedVideoLoaded(); });
    events.failed_to_load = while_alive([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); });
    events.opening = while_alive([this] { HandleRewardBasedVideoOpened(); });
    events.started = while_alive([this] { HandleRewardBasedVideoStarted(); });
    events.rewarded = while_alive([this](const std::string& type, double amount) {
        HandleRewardBasedVideoRewarded(type, amount);
    });
    events.closed = while_alive([this] { HandleRewardBasedVideoClosed(); });
    events.leaving_application = while_alive([this] { HandleRewardBasedVideoLeftApplication(); });
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("rewarded-loaded-with-interstitial-unit")) // the interstitial's field named by mistake
        return rewardedAds->load(CreateAdRequest(), interstitial_id);
#endif
    rewardedAds->load(CreateAdRequest(), rewarded_id);
}

bool AdmobManager::haveRewarded() const
{
    return rewardedAds && rewardedAds->is_loaded();
}

// Shows a loaded video, then asks for the next one in both cases. No null test is needed for the
// second step, since RequestRewarded makes its own.
void AdmobManager::ShowRewarded()
{
    if (haveRewarded())
        rewardedAds->show();
    else
        log_info("Rewarded is not ready yet");
    RequestRewarded();
}

// Runs when a banner load completes. With AutoShowOnStartup set, the banner appears here without a
// ShowBanner call; with it cleared, it waits for one.
void AdmobManager::HandleAdLoaded()
{
    if (AutoShowOnStartup && bannerView)
        bannerView->show();
    log_info("HandleAdLoaded event received");
}

void AdmobManager::HandleAdFailedToLoad(const std::string& message)
{
    log_info("HandleFailedToReceiveAd event received with message: " + message);
}

void AdmobManager::HandleAdOpened() { log_info("HandleAdOpened event received"); }
void AdmobManager::HandleAdClosed() { log_info("HandleAdClosed event received"); }
void AdmobManager::HandleAdLeftApplication() { log_info("HandleAdLeftApplication event received"); }

void AdmobManager::HandleInterstitialLoaded() { log_info("HandleInterstitialLoaded event received"); }

void AdmobManager::HandleInterstitialFailedToLoad(const std::string& message)
{
    log_info("HandleInterstitialFailedToLoad event received with message: " + message);
}

void AdmobManager::HandleInterstitialOpened() { log_info("HandleInterstitialOpened event received"); }
void AdmobManager::HandleInterstitialClosed() { log_info("HandleInterstitialClosed event received"); }
void AdmobManager::HandleInterstitialLeftApplication() { log_info("HandleInterstitialLeftApplication event received"); }

void AdmobManager::HandleRewardBasedVideoLoaded() { log_info("HandleRewardBasedVideoLoaded event received"); }

void AdmobManager::HandleRewardBasedVideoFailedToLoad(const std::string& message)
{
    log_info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdmobManager::HandleRewardBasedVideoOpened() { log_info("HandleRewardBasedVideoOpened event received"); }
void AdmobManager::HandleRewardBasedVideoStarted() { log_info("HandleRewardBasedVideoStarted event received"); }

// Receives the reward's type and amount from the SDK and writes them to the log as amount, then
// type.
void AdmobManager::HandleRewardBasedVideoRewarded(const std::string& type, double amount)
{
    log_info("HandleRewardBasedVideoRewarded event received for " + format_number(amount) + " " + type);
}

void AdmobManager::HandleRewardBasedVideoClosed() { log_info("HandleRewardBasedVideoClosed event received"); }

void AdmobManager::HandleRewardBasedVideoLeftApplication()
{
    log_info("HandleRewardBasedVideoLeftApplication event received");
}

// Publishes the component under its scene name. The SDK objects are exposed as booleans telling
// whether they exist, while the two readiness entries call the same methods the dispatcher uses,
// so they are worked out at each read.
void AdmobManager::register_type(Registry& r)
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
            [](Engine& e) { return detail::describe_component(e.globals<AdmobManagerGlobals>().AdmobInstance); });
}

}
