#pragma once
// The AppLovin SDK, as the game uses it. The SDK keeps all ad state; it reports what happens as event texts
// ("LOADEDINTER", "DISPLAYEDINTER", "REWARDAPPROVEDINFO|10|coins", ...) sent to the registered receiver:
// the operation "onAppLovinEventReceived" (one string argument) of every component on the scene object of
// that name. Events arrive on the main thread at a frame boundary, never inside the call that caused them.
//
//   auto& lovin = *services().applovin;
//   lovin.set_sdk_key(key);
//   lovin.initialize();
//   lovin.set_event_receiver(object().name());
//   lovin.preload_interstitial();
//   ...
//   if (lovin.has_preloaded_interstitial()) lovin.show_interstitial();
//
// Readiness answers false until the SDK is initialised; loads asked for earlier complete once it is.

#include <string_view>

namespace pitstop {

class AppLovinSdk {
public:
    // The SDK's banner position constants, for `show_banner`.
    static constexpr float CENTER = -10000;
    static constexpr float LEFT = -20000;
    static constexpr float RIGHT = -30000;
    static constexpr float TOP = -40000;
    static constexpr float BOTTOM = -50000;

    virtual ~AppLovinSdk() = default;
    virtual void set_sdk_key(std::string_view key) = 0;
    virtual void initialize() = 0;
    // The scene object whose components receive the event texts; a later call replaces it.
    virtual void set_event_receiver(std::string_view object_name) = 0;

    virtual void preload_interstitial() = 0;
    virtual bool has_preloaded_interstitial() const = 0;
    virtual void show_interstitial() = 0;

    virtual void load_rewarded_interstitial() = 0;
    virtual bool is_rewarded_interstitial_ready() const = 0;
    virtual void show_rewarded_interstitial() = 0;

    // x and y are pixels or the position constants above.
    virtual void show_banner(float x, float y) = 0;
    virtual void hide_banner() = 0;
};

}
