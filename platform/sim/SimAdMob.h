#pragma once
// The simulated AdMob SDK. Loads complete after `latency` unscaled seconds (at the next frame when 0) with the
// outcome set for their kind when the load was asked for, and only once the SDK is initialised. A shown
// interstitial raises opening, then after `show_time` closed; a shown rewarded video raises opening and
// started, then after `show_time` rewarded and closed. A loaded banner is on screen until hidden or
// destroyed. Ad objects made before an app restart are dead afterwards: they ignore calls and raise nothing.

#include <pitstop/services/ads/AdMobSdk.h>
#include <pitstop/platform/sim/SimCounters.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pitstop {

class SimEventQueue;

struct SimLoadOutcome {
    bool fill = false;
    std::string message = "No fill"; // the failure message of a load that gets no fill
};

class SimAdMob final : public AdMobSdk {
public:
    struct Settings {
        SimLoadOutcome banner, interstitial, rewarded;
        std::string reward_type = "coins";
        double reward_amount = 10;
        double latency = 0;
        double show_time = 0;
    };
    // What a test can see of the last banner made in this app run.
    struct BannerInfo {
        std::string ad_unit_id;
        AdMobAdSize size;
        AdMobAdPosition position;
        bool on_screen;
        bool destroyed;
    };

    explicit SimAdMob(SimEventQueue& queue);
    ~SimAdMob() override;

    void initialize(std::string_view app_id) override;
    std::shared_ptr<AdMobBanner> create_banner(
        std::string_view ad_unit_id, AdMobAdSize size, AdMobAdPosition position) override;
    std::shared_ptr<AdMobInterstitial> create_interstitial(std::string_view ad_unit_id) override;
    std::shared_ptr<AdMobRewardedVideo> rewarded_video() override;

    Settings settings;
    bool initialized() const { return initialized_; }
    const std::string& app_id() const { return app_id_; }
    std::optional<BannerInfo> last_banner() const;

    // "init", "banner.requested", "banner.shown", "banner.hidden", "banner.destroyed", "interstitial.requested",
    // "interstitial.shown", "rewarded.requested", "rewarded.shown"; nullopt for any other name.
    std::optional<long long> counter(std::string_view name) const;
    const SimCounters& counters() const { return counters_; }
    void app_restarted();
    // The interstitial and rewarded video loaded or loading now are gone: they answer not loaded, and a load
    // under way gets no fill (single source). Banners on screen stay.
    void take_back();

    // What became of the latest load of a kind ("banner", "interstitial", "rewarded") in this app run:
    // "not loaded", "loading", "ready", "failed" (reason: the failure message) or "shown".
    struct KindState {
        std::string state;
        std::string reason;
    };
    KindState kind_state(std::string_view kind) const;
    // Whether the interstitials of this app run are loaded: true when every live one is, false when none
    // is (or there is none), nullopt when they differ (which one a question was about is not known here).
    std::optional<bool> interstitials_loaded() const;

    class Banner;
    class Interstitial;
    class Rewarded;

private:
    friend class Banner;
    friend class Interstitial;
    friend class Rewarded;

    // Counts the request and, unless the object is dead, completes it after the latency with the outcome in
    // force now, once the SDK is initialised.
    template<class Ad>
    void post_load(std::shared_ptr<Ad> ad, const char* counter, const SimLoadOutcome& outcome);

    SimEventQueue& queue_;
    SimCounters counters_;
    std::uint64_t run_ = 0; // objects of an earlier app run are dead
    std::uint64_t held_ = 0; // counts take_back calls
    bool initialized_ = false;
    std::string app_id_;
    std::weak_ptr<Banner> last_banner_;
    std::vector<std::weak_ptr<Interstitial>> interstitials_;
    std::map<std::string, KindState, std::less<>> kinds_;
    std::shared_ptr<Rewarded> rewarded_;
};

}
