#pragma once
// The simulated Unity Ads SDK. Placements are set ready or unready by the scenario ("default" names the
// default placement) and answer ready from the first frame after initialisation (at least `latency`
// unscaled seconds after it); a ready placement stays ready after a show. A show reports the result set when
// it was asked for, after `show_time` (with `callbacks` ResultTwice, its callback once more at the next
// frame); a show of a placement that is not ready reports failed at the next frame and shows nothing.

#include <pitstop/services/ads/UnityAdsSdk.h>
#include <pitstop/platform/sim/SimAdsCommand.h>
#include <pitstop/platform/sim/SimCounters.h>
#include <pitstop/platform/sim/Forward.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace pitstop {

class SimUnityAds final : public UnityAdsSdk {
public:
    static constexpr std::string_view default_placement = "default";

    struct Settings {
        std::map<std::string, bool, std::less<>> ready; // by placement name
        UnityShowResult result = UnityShowResult::Finished;
        double latency = 0;
        double show_time = 0;
        SdkCallbacks callbacks = SdkCallbacks::Normal; // ResultTwice: the result callback again a frame later
    };

    explicit SimUnityAds(SimEventQueue& queue) : queue_(queue) {}

    void initialize(std::string_view game_id, bool test_mode) override;
    bool is_ready() const override { return is_ready(default_placement); }
    bool is_ready(std::string_view placement) const override;
    void show(UnityShowOptions options = {}) override { show(default_placement, std::move(options)); }
    void show(std::string_view placement, UnityShowOptions options = {}) override;
    bool is_showing() const override { return showing_ > 0; }

    Settings settings;
    bool initialized() const { return initialized_; }
    const std::string& game_id() const { return game_id_; }
    bool test_mode() const { return test_mode_; }

    // "init", "shown.PLACEMENT" (any placement; "shown.default" for the default one); nullopt otherwise.
    std::optional<long long> counter(std::string_view name) const;
    const SimCounters& counters() const { return counters_; }
    void app_restarted();

private:
    SimEventQueue& queue_;
    SimCounters counters_;
    std::uint64_t run_ = 0;
    bool initialized_ = false;
    bool answering_ = false; // placements answer from the first frame after initialisation
    int showing_ = 0;
    std::string game_id_;
    bool test_mode_ = false;
};

}
