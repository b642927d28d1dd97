#pragma once
// The simulated ad networks and game services of one scenario, as one engine hook. The runner makes one per
// scenario, hands its SDKs to the Services of every app run, attaches each new engine, and calls
// `app_restarted` when the app quits and starts again: shown ads, queued events, subscriptions and
// initialisation are gone then, while the scenario's sdk settings and every counter stay.
//
//   SimAds ads([&] { return clock; });
//   ads.join(setup);                          // the SDKs in setup.services, the hook in setup.hooks
//   start_run(engine, setup);
//   auto setting = SimAds::parse_sdk(words);  // when the scenario is read
//   if (setting) ads.apply(*setting);         // when it runs
//
// Everything runs on the main thread. Events and results are delivered at the start of a frame, never
// inside the call that caused them; the networks keep unscaled time, so a time scale of 0 stops nothing.

#include <pitstop/base/Result.h>
#include <pitstop/engine/AppRun.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/platform/sim/SimAdsCommand.h>
#include <pitstop/platform/sim/SimAdMob.h>
#include <pitstop/platform/sim/SimAppLovin.h>
#include <pitstop/platform/sim/SimChartboost.h>
#include <pitstop/platform/sim/SimEventQueue.h>
#include <pitstop/platform/sim/SimGameServices.h>
#include <pitstop/platform/sim/SimUnityAds.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pitstop {

class SimAds : public EngineHook {
public:
    explicit SimAds(std::function<double()> unscaled_now);

    AdMobSdk& admob() { return admob_; }
    UnityAdsSdk& unity() { return unity_; }
    AppLovinSdk& applovin() { return applovin_; }
    ChartboostSdk& chartboost() { return chartboost_; }
    GameServices& games() { return games_; }

    // The simulated types, for tests and for the scenario runner's own needs.
    SimAdMob& sim_admob() { return admob_; }
    SimUnityAds& sim_unity() { return unity_; }
    SimAppLovin& sim_applovin() { return applovin_; }
    SimChartboost& sim_chartboost() { return chartboost_; }
    SimGameServices& sim_games() { return games_; }

    // Registers with the engine of this app run (start_run does it for the hooks of its setup).
    void attach(Engine& engine);
    void run_started(Engine& engine) override;
    // Points the services' four ad SDKs and the game services at these simulated ones.
    void provide(Services& services);
    // provide, and this as a frame-boundary hook of the run.
    void join(RunSetup& setup);
    void app_restarted();
    // Where the networks record their events; null for none.
    void set_trace(Trace* trace) { queue_.set_trace(trace); }

    // Scenario commands: the words after "sdk" / "event", read into typed values (the error says what form
    // was expected), then applied. Events are delivered at once.
    static Result<SdkSetting> parse_sdk(std::span<const std::string> words);
    static Result<SimEvent> parse_event(std::span<const std::string> words);
    void apply(const SdkSetting& setting);
    Result<void> raise(const SimEvent& event);
    // Both steps at once (tests and tools that hold words).
    static Result<void> check_sdk_command(std::span<const std::string> words);
    static Result<void> check_event_command(std::span<const std::string> words);
    Result<void> sdk_command(std::span<const std::string> words);
    Result<void> event_command(std::span<const std::string> words);

    // "expect sdk NET COUNTER N": NET admob|unity|applovin|chartboost|playgames; nullopt = unknown counter.
    std::optional<long long> counter(std::string_view net, std::string_view name) const;
    // Every counter a network has counted so far (those never touched are absent); null for an unknown NET.
    const SimCounters* counters(std::string_view net) const;

    // Whether NETWORK's ad of FORMAT ("banner", "interstitial", "video", "rewarded") is ready now, as the
    // simulated network itself knows it, whatever the game believes; nullopt for what it cannot tell (a
    // Chartboost location, which the format does not name; ads of one format that differ, as AdMob's
    // interstitial objects or Unity's default and "interstitial" placements may).
    std::optional<bool> world_ready(AdNetwork network, std::string_view format) const;

    void frame_boundary(Engine& engine) override; // delivers what is due

    // The network that alone fills under `sdk single-source`, or nullopt when every network answers as set.
    std::optional<SimNetwork> single_source() const { return single_source_; }

private:
    void set_single_source(std::optional<SimNetwork> only);
    void impose_single_source();
    void apply_own(const SdkSetting& setting);
    void swap_own(); // the live settings for the kept ones
    // Each network's own settings, kept while a single source stands in for them.
    struct OwnSettings {
        SimAdMob::Settings admob;
        SimUnityAds::Settings unity;
        SimAppLovin::Settings applovin;
        SimChartboost::Settings chartboost;
    };
    std::optional<SimNetwork> single_source_;
    std::optional<OwnSettings> own_;

    SimEventQueue queue_;
    SimAdMob admob_;
    SimUnityAds unity_;
    SimAppLovin applovin_;
    SimChartboost chartboost_;
    SimGameServices games_;
    Engine* engine_ = nullptr;
};

}
