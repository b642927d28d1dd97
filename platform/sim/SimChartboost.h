#pragma once
// The simulated Chartboost SDK. A cache request completes after `latency` unscaled seconds (at the next frame
// when 0) with the outcome set for its location when it was asked for: didCacheInterstitial, or
// didFailToLoadInterstitial with NoAdFound. A shown interstitial asks shouldDisplayInterstitial, then raises
// didDisplayInterstitial and after `show_time` didDismissInterstitial and didCloseInterstitial (twice with
// `callbacks` CloseTwice); a show that
// is refused leaves the ad cached. A show with nothing cached raises didFailToLoadInterstitial and shows
// nothing.

#include <pitstop/base/Result.h>
#include <pitstop/services/ads/ChartboostSdk.h>
#include <pitstop/platform/sim/SimAdsCommand.h>
#include <pitstop/platform/sim/SimCounters.h>
#include <pitstop/platform/sim/Forward.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace pitstop {

class SimChartboost final : public ChartboostSdk {
public:
    struct Settings {
        std::map<std::string, bool, std::less<>> fill; // by location; absent: no fill
        double latency = 0;
        double show_time = 0;
        SdkCallbacks callbacks = SdkCallbacks::Normal; // CloseTwice: the dismissal and close come twice
    };

    explicit SimChartboost(SimEventQueue& queue) : queue_(queue) {}

    void set_app_id(std::string_view app_id, std::string_view app_signature) override;
    bool has_interstitial(std::string_view location) const override;
    void show_interstitial(std::string_view location) override;
    void cache_interstitial(std::string_view location) override;

    Settings settings;
    const std::string& app_id() const { return app_id_; }
    const std::string& app_signature() const { return app_signature_; }
    // Puts an interstitial in the cache at once, without an event.
    void put_in_cache(std::string_view location) { cached_.insert(std::string(location)); }

    // The event of that name, with its arguments as words (a location, an error's name, an amount): checked,
    // or raised now. The error says what does not fit, the name or the arguments.
    static Result<void> check_event(std::span<const std::string> words);
    Result<void> raise_event(std::span<const std::string> words);

    // "cache.LOCATION", "shown.LOCATION" (any location); nullopt for any other name.
    std::optional<long long> counter(std::string_view name) const;
    const SimCounters& counters() const { return counters_; }
    void app_restarted();
    // What is cached or caching now is gone: nothing cached, and a cache request under way gets no fill.
    void take_back();

private:
    static Result<void> event(ChartboostSdk* target, std::span<const std::string> words);

    SimEventQueue& queue_;
    SimCounters counters_;
    std::uint64_t run_ = 0;
    std::uint64_t held_ = 0; // counts take_back calls
    std::set<std::string, std::less<>> cached_;
    std::string app_id_, app_signature_;
};

}
