/*
 * Creates the AdMob banner and interstitial, stores them in the shared AdMobGlobals and reports
 * their events to the log. Start-up copies the component's setting and the translated banner
 * values into those globals before it makes the two requests, because the static operations read
 * their settings from there. A request follows one path: create the ad object, replace the stored
 * one, attach the handlers, then load. The interstitial goes round a loop: it is replaced after it
 * is shown, after one closes, and when a readiness question finds it not loaded.
 */
#include <pitstop/ads/placement/AdMob_GT.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/engine/InRun.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {

// The banner handlers only log, so a failed banner load is not retried here; another attempt takes
// a new RequestBanner.
void HandleAdLoaded(Engine& e) { e.log().info("HandleAdLoaded event received."); }
void HandleAdFailedToLoad(Engine& e, const std::string& message)
{
    e.log().info("HandleFailedToReceiveAd event received with message: " + message);
}
void HandleAdOpened(Engine& e) { e.log().info("HandleAdOpened event received"); }
void HandleAdClosed(Engine& e) { e.log().info("HandleAdClosed event received"); }
void HandleAdLeftApplication(Engine& e) { e.log().info("HandleAdLeftApplication event received"); }

void HandleInterstitialLoaded(Engine& e) { e.log().info("HandleInterstitialLoaded event received."); }
void HandleInterstitialFailedToLoad(Engine& e, const std::string& message)
{
    e.log().info("HandleInterstitialFailedToLoad event received with message: " + message);
}
void HandleInterstitialOpened(Engine& e) { e.log().info("HandleInterstitialOpened event received"); }
void HandleInterstitialClosed(Engine& e)
{
    // Closing makes a request of its own, besides the one ShowInterstitial makes right after
    // show(), so from here on g.interstitial holds the object created now.
    AdMob_GT::RequestInterstitial(e);
    e.log().info("HandleInterstitialClosed event received");
}
void HandleInterstitialLeftApplication(Engine& e) { e.log().info("HandleInterstitialLeftApplication event received"); }

}

void AdMob_GT::on_start()
{
    auto& g = engine().globals<AdMobGlobals>();
    // Must come before the two requests below, since createAdRequest reads the test device from
    // the globals and not from the component.
    g.testDevice = testDeviceId;
    // An empty appId skips only the initialisation; the banner and the interstitial are still
    // requested.
    if (!g.appId.empty())
        services().admob->initialize(g.appId);
    engine().keep_across_scenes(object());
    // A position that translate rejects leaves adPosition as it was, which on a first start is
    // Top.
    if (auto position = translate(g.bannerPosition))
        g.adPosition = *position;
    // A rejected size leaves adSize empty on a first start, and RequestBanner then logs an error
    // and makes no banner.
    if (auto size = translate(g.bannerSize))
        g.adSize = *size;
    RequestBanner(engine());
    RequestInterstitial(engine());
}

// The switch has no default, so a compiler can warn when a new enumerator gets no case. A value
// matching no case drops out of the switch to nullopt.
std::optional<AdMobAdPosition> AdMob_GT::translate(BannerPosition position)
{
    switch (position) {
    case BannerPosition::Bottom: return AdMobAdPosition::Bottom;
    case BannerPosition::Top: return AdMobAdPosition::Top;
    case BannerPosition::TopLeft: return AdMobAdPosition::TopLeft;
    case BannerPosition::TopRight: return AdMobAdPosition::TopRight;
    case BannerPosition::BottomLeft: return AdMobAdPosition::BottomLeft;
    case BannerPosition::BottomRight: return AdMobAdPosition::BottomRight;
    case BannerPosition::Center: return AdMobAdPosition::Center;
    }
    return std::nullopt;
}

std::optional<AdMobAdSize> AdMob_GT::translate(BannerSize size)
{
    switch (size) {
    case BannerSize::Banner: return AdMobAdSize::Banner;
    case BannerSize::SmartBanner: return AdMobAdSize::SmartBanner;
    case BannerSize::MediumRectangle: return AdMobAdSize::MediumRectangle;
    case BannerSize::IABBanner: return AdMobAdSize::IABBanner;
    case BannerSize::Leaderboard: return AdMobAdSize::Leaderboard;
    }
    return std::nullopt;
}

void AdMob_GT::RequestBanner(Engine& engine)
{
    auto& g = engine.globals<AdMobGlobals>();
    if (!g.adSize) {
        // The SDK cannot make a banner without a size; it is known once an AdMob_GT has started.
        engine.log().error("AdMob banner requested before AdMob_GT started");
        return;
    }
    const std::string* unit = &g.bannerID;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("banner-made-with-interstitial-unit")) // the interstitial's line copied
        unit = &g.interstitialID;
#endif
    // The check above guarantees the size. HideBanner and DestroyBanner act on the banner stored
    // here, so one from an earlier request is out of their reach afterwards.
    g.bannerView = engine.services().admob->create_banner(*unit, *g.adSize, g.adPosition);
    auto& events = g.bannerView->events;
    // The handlers go on before load(), so that no event of this load can arrive while its handler
    // is still missing.
    events.loaded = in_run(engine, HandleAdLoaded);
    events.failed_to_load = in_run(engine, HandleAdFailedToLoad);
    events.opening = in_run(engine, HandleAdOpened);
    events.closed = in_run(engine, HandleAdClosed);
    events.leaving_application = in_run(engine, HandleAdLeftApplication);
    g.bannerView->load(createAdRequest(engine));
}

void AdMob_GT::RequestInterstitial(Engine& engine)
{
    auto& g = engine.globals<AdMobGlobals>();
    // Needs no size and so, unlike the banner, does not wait for start-up. The assignment gives up
    // the hold on the previous interstitial, loaded or not.
    g.interstitial = engine.services().admob->create_interstitial(g.interstitialID);
    auto& events = g.interstitial->events;
    events.loaded = in_run(engine, HandleInterstitialLoaded);
    events.failed_to_load = in_run(engine, HandleInterstitialFailedToLoad);
    events.opening = in_run(engine, HandleInterstitialOpened);
    events.closed = in_run(engine, HandleInterstitialClosed);
    events.leaving_application = in_run(engine, HandleInterstitialLeftApplication);
    g.interstitial->load(createAdRequest(engine));
}

AdMobRequest AdMob_GT::createAdRequest(Engine& engine)
{
    // Read afresh for each request: a changed testDevice reaches the next load, not one already
    // started.
    return AdMobRequest::with_test_device(engine.globals<AdMobGlobals>().testDevice);
}

// A question with a side effect: when an interstitial exists but is not loaded, it is replaced and
// a new load begins. Asking again in every frame would therefore start a load per frame until one
// is ready.
bool AdMob_GT::IsInterstitialReady(Engine& engine)
{
    auto& g = engine.globals<AdMobGlobals>();
    if (!g.interstitial)
        return false;
    if (g.interstitial->is_loaded())
        return true;
    RequestInterstitial(engine);
    return false;
}

const char* AdMob_GT::NotReadyAction(Engine& engine)
{
    // IsInterstitialReady leaves an absent interstitial absent and swaps a present one for
    // another, so this answer is the same before and after it. Callers pass both calls as
    // arguments of one function, where C++ does not fix which runs first.
    return engine.globals<AdMobGlobals>().interstitial ? "load" : "skip";
}

void AdMob_GT::ShowInterstitial(Engine& engine)
{
    auto& g = engine.globals<AdMobGlobals>();
    if (!g.interstitial)
        return;
    // Does not check is_loaded(), so callers ask IsInterstitialReady first. The show must precede
    // the request, which overwrites g.interstitial with an object that has yet to load.
    g.interstitial->show();
    RequestInterstitial(engine);
}

void AdMob_GT::HideBanner(Engine& engine)
{
    // The hidden banner stays in bannerView, so it can still be destroyed later.
    if (auto& banner = engine.globals<AdMobGlobals>().bannerView)
        banner->hide();
}

void AdMob_GT::DestroyBanner(Engine& engine)
{
    // The field keeps the destroyed banner until the next request, as the SDK ignores calls on it.
    if (auto& banner = engine.globals<AdMobGlobals>().bannerView)
        banner->destroy();
}

namespace {

// Gives the registered state a readable name; "?" stands for a value outside the enumeration.
const char* name_of(AdMobAdPosition position)
{
    switch (position) {
    case AdMobAdPosition::Top: return "Top";
    case AdMobAdPosition::Bottom: return "Bottom";
    case AdMobAdPosition::TopLeft: return "TopLeft";
    case AdMobAdPosition::TopRight: return "TopRight";
    case AdMobAdPosition::BottomLeft: return "BottomLeft";
    case AdMobAdPosition::BottomRight: return "BottomRight";
    case AdMobAdPosition::Center: return "Center";
    }
    return "?";
}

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

}

void AdMob_GT::register_type(Registry& r)
{
    // Looks the globals up at each read, so the registered fields show the current values and not
    // those at registration.
    auto g = [](Engine& e) -> AdMobGlobals& { return e.globals<AdMobGlobals>(); };
    // The operations bind to the lower-case members, which take no Engine argument. The ad objects
    // are reported only as present or absent, and adSize as null until a start-up has set it.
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

}
