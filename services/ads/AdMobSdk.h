#pragma once
// The AdMob (Google Mobile Ads) SDK, as the game uses it.
//
//   auto& admob = *services().admob;
//   admob.initialize(app_id);
//   auto banner = admob.create_banner(unit_id, AdMobAdSize::SmartBanner, AdMobAdPosition::Top);
//   banner->events.loaded = while_alive([this] { ... });
//   banner->load(AdMobRequest {});
//
// Ad objects are made by the SDK and owned by whoever holds them; the rewarded video is one object shared by
// the whole process. Set an object's event handlers before loading it: setting a handler replaces the one
// before. Events arrive on the main thread at a frame boundary, never inside the call that caused them.
// A destroyed banner ignores every later call. Readiness answers false until the SDK is initialised; loads
// asked for earlier complete once it is.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

// The SDK's banner sizes. The smart banner spans the screen's width, its height chosen by the SDK.
enum class AdMobAdSize { Banner, SmartBanner, MediumRectangle, IABBanner, Leaderboard };

// The SDK's screen positions, numbered as the SDK numbers them (top 0, bottom 1).
enum class AdMobAdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// An ad request: the default one carries nothing; a test request names the devices that get test ads.
struct AdMobRequest {
    std::vector<std::string> test_devices;

    static AdMobRequest with_test_device(std::string device) { return AdMobRequest { { std::move(device) } }; }
};

// The events every AdMob ad object raises. Unset handlers are skipped.
struct AdMobEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failed_to_load;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leaving_application;
};

// The rewarded video adds started and rewarded (a reward type and an amount).
struct AdMobRewardedEvents : AdMobEvents {
    std::function<void()> started;
    std::function<void(const std::string& type, double amount)> rewarded;
};

class AdMobBanner {
public:
    virtual ~AdMobBanner() = default;
    AdMobEvents events;
    virtual void load(const AdMobRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

class AdMobInterstitial {
public:
    virtual ~AdMobInterstitial() = default;
    AdMobEvents events;
    virtual void load(const AdMobRequest& request) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0; // one show per load: afterwards it is no longer loaded
};

class AdMobRewardedVideo {
public:
    virtual ~AdMobRewardedVideo() = default;
    AdMobRewardedEvents events;
    virtual void load(const AdMobRequest& request, std::string_view ad_unit_id) = 0;
    virtual bool is_loaded() const = 0;
    virtual void show() = 0; // one show per load
};

class AdMobSdk {
public:
    virtual ~AdMobSdk() = default;
    virtual void initialize(std::string_view app_id) = 0;
    virtual std::shared_ptr<AdMobBanner> create_banner(
        std::string_view ad_unit_id, AdMobAdSize size, AdMobAdPosition position) = 0;
    virtual std::shared_ptr<AdMobInterstitial> create_interstitial(std::string_view ad_unit_id) = 0;
    // The process's single rewarded-video object (the same one on every call within an app run).
    virtual std::shared_ptr<AdMobRewardedVideo> rewarded_video() = 0;
};

}
