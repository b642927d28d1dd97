#pragma once
// The simulated AppLovin SDK. Preloads and loads complete after `latency` unscaled seconds (at the next frame
// when 0) with the outcome set for their kind when they were asked for, and only once the SDK is
// initialised: a preloaded interstitial sends "LOADEDINTER", a failed preload or load "LOADFAILED". A shown
// interstitial sends "DISPLAYEDINTER", then after `show_time` "HIDDENINTER"; a shown rewarded interstitial
// "DISPLAYEDINTER" and "VIDEOBEGAN", then after `show_time` "VIDEOSTOPPED", "REWARDAPPROVEDINFO|AMOUNT|CURRENCY"
// and "HIDDENINTER" (with `callbacks`: the hide twice, or the reward text half a second after the hide).
// Event texts go to the operation "onAppLovinEventReceived" of every component on the
// receiver object, found by name in the attached engine when the event is delivered.

#include <pitstop/services/ads/AppLovinSdk.h>
#include <pitstop/platform/sim/SimAdsCommand.h>
#include <pitstop/platform/sim/SimCounters.h>
#include <pitstop/engine/Forward.h>
#include <pitstop/platform/sim/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pitstop {

class SimAppLovin final : public AppLovinSdk {
public:
    struct Settings {
        bool interstitial_fill = false;
        bool rewarded_fill = false;
        std::string reward_amount = "10"; // as it appears in the reward text
        std::string reward_currency = "coins";
        double latency = 0;
        double show_time = 0;
        SdkCallbacks callbacks = SdkCallbacks::Normal;
    };

    explicit SimAppLovin(SimEventQueue& queue) : queue_(queue) {}

    void set_sdk_key(std::string_view key) override { sdk_key_ = std::string(key); }
    void initialize() override;
    void set_event_receiver(std::string_view object_name) override { receiver_ = std::string(object_name); }
    void preload_interstitial() override;
    bool has_preloaded_interstitial() const override { return initialized_ && interstitial_ready_; }
    void show_interstitial() override;
    void load_rewarded_interstitial() override;
    bool is_rewarded_interstitial_ready() const override { return initialized_ && rewarded_ready_; }
    void show_rewarded_interstitial() override;
    void show_banner(float x, float y) override;
    void hide_banner() override;

    Settings settings;
    bool initialized() const { return initialized_; }
    const std::string& sdk_key() const { return sdk_key_; }
    const std::string& receiver() const { return receiver_; }
    bool banner_on_screen() const { return banner_on_screen_; }
    float banner_x() const { return banner_x_; }
    float banner_y() const { return banner_y_; }

    // The engine whose scene objects receive the events (none: events are dropped).
    void set_engine(Engine* engine) { engine_ = engine; }
    // Sends an event text to the receiver's components now.
    void send_now(const std::string& text);
    // A scenario's `event applovin TEXT`: sent at once, an approved reward recorded in the trace as such.
    void send_raised(const std::string& text);

    // "init", "interstitial.preloads", "interstitial.shown", "rewarded.loads", "rewarded.shown", "banner.shown",
    // "banner.hidden"; nullopt for any other name.
    std::optional<long long> counter(std::string_view name) const;
    const SimCounters& counters() const { return counters_; }
    void app_restarted();
    // What is preloaded or loading now is gone: not ready, and a load under way gets no fill (single source).
    void take_back();
    // The preloaded interstitial is there now or gone (a load completing or an ad expiring on its own).
    void set_interstitial_ready(bool ready) { interstitial_ready_ = ready; }

private:
    // A show's request and format, which its events carry into the trace.
    struct Shown {
        int request;
        const char* format;
    };
    // Sends the text later; with an event name, records that SDK event in the trace as it is sent.
    void send_later(double delay, std::string text, Shown shown = Shown { 0, "" }, const char* event = nullptr,
        std::vector<std::pair<std::string, std::string>> args = {});
    void send_reward(const Shown& shown, double after = 0);
    void record_load(int request, const char* format, bool fill);
    void record_failed_show(const Shown& shown);

    SimEventQueue& queue_;
    SimCounters counters_;
    Engine* engine_ = nullptr;
    std::uint64_t run_ = 0;
    std::uint64_t held_ = 0; // counts take_back calls
    bool initialized_ = false;
    std::string sdk_key_;
    std::string receiver_;
    bool interstitial_ready_ = false;
    bool rewarded_ready_ = false;
    bool banner_on_screen_ = false;
    float banner_x_ = 0, banner_y_ = 0;
};

}
