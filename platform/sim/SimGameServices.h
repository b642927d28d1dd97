#pragma once
// The simulated game services: signed in from the start, recording every score reported. The completion
// runs at the next frame boundary with true, or false when signed out (nothing is recorded then).

#include <pitstop/services/ads/GameServices.h>
#include <pitstop/platform/sim/SimCounters.h>
#include <pitstop/platform/sim/Forward.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pitstop {

class SimGameServices final : public GameServices {
public:
    explicit SimGameServices(SimEventQueue& queue) : queue_(queue) {}

    bool signed_in() const override { return signed_in_; }
    void report_score(
        std::string_view leaderboard_id, std::int64_t score, std::function<void(bool success)> done) override;

    void set_signed_in(bool signed_in) { signed_in_ = signed_in; }
    const std::string& last_leaderboard() const { return last_leaderboard_; }

    // "reported" (reports recorded), "last" (the last score recorded); nullopt for any other name.
    std::optional<long long> counter(std::string_view name) const;
    const SimCounters& counters() const { return counters_; }
    void app_restarted() { ++run_; }

private:
    SimEventQueue& queue_;
    SimCounters counters_;
    std::uint64_t run_ = 0;
    bool signed_in_ = true;
    std::string last_leaderboard_;
};

}
