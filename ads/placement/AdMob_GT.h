#pragma once
// The placement system's AdMob banner and interstitial. The state and the operations are class-wide, so
// callers need no reference to the component:
//
//   if (AdMob_GT::IsInterstitialReady(engine()))   // a false answer has already started a new load
//       AdMob_GT::ShowInterstitial(engine());      // shows, then starts loading the next one at once
//
// The component itself only starts things: on start it initialises the SDK (when `appId` is set), keeps
// its object across scene changes, translates the banner settings handed over by `AdsIds_GT` and requests
// the first banner and interstitial. Before any AdMob_GT has started there is no banner and no
// interstitial: readiness answers false and showing, hiding or destroying does nothing.
// Main thread only; the SDK raises the handlers at frame boundaries.

#include <pitstop/ads/placement/BannerPosition.h>
#include <pitstop/ads/placement/BannerSize.h>
#include <pitstop/services/ads/AdMobSdk.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <memory>
#include <optional>
#include <string>

namespace pitstop {

// The test device named by the requests until an AdMob_GT has started with its own setting.
inline constexpr const char* kAdMobTestDevice = "358240051111110";

// Class-wide fields, one copy per app run.
struct AdMobGlobals {
    std::string appId;
    std::string bannerID;
    std::string interstitialID;
    BannerSize bannerSize = BannerSize::Banner;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    std::optional<AdMobAdSize> adSize;                // none until the first start-up
    AdMobAdPosition adPosition = AdMobAdPosition::Top;
    std::shared_ptr<AdMobBanner> bannerView;           // the banner of the last request
    std::shared_ptr<AdMobInterstitial> interstitial;   // the interstitial of the last request
    std::string testDevice = kAdMobTestDevice;         // carried by every request; set on start-up
};

class AdMob_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    // The one test device every request names (a 15-digit device identifier).
    std::string testDeviceId = kAdMobTestDevice;

    void on_start() override;

    static void RequestBanner(Engine& engine);
    static void RequestInterstitial(Engine& engine);
    static AdMobRequest createAdRequest(Engine& engine);
    static bool IsInterstitialReady(Engine& engine);
    // What a "no" from IsInterstitialReady did, as the trace records it: "load" (a new load started) or "skip".
    static const char* NotReadyAction(Engine& engine);
    static void ShowInterstitial(Engine& engine);
    static void HideBanner(Engine& engine);
    static void DestroyBanner(Engine& engine);

    // Name-for-name translations; a value outside the enumeration yields nothing.
    static std::optional<AdMobAdPosition> translate(BannerPosition position);
    static std::optional<AdMobAdSize> translate(BannerSize size);

    // The same operations for button bindings and scenario calls.
    void requestBanner() { RequestBanner(engine()); }
    void requestInterstitial() { RequestInterstitial(engine()); }
    void showInterstitial() { ShowInterstitial(engine()); }
    void hideBanner() { HideBanner(engine()); }
    void destroyBanner() { DestroyBanner(engine()); }
};

}
