#pragma once
// The rules of the rewarded-video store as a model: per tier, a counter that starts from what is stored,
// counts every paid-for video 1, 2, ... up to the tier's number of videos, pays exactly the tier's reward
// when it gets there and starts again at 0; a reward approved while no store screen can pay waits in the
// pending list under the tier chosen when it was approved, and is paid once, for that tier.
//
// What it learns from: the "credited", "pending" and "paid from pending" events of the trace, the tier
// buttons the player pressed (their scene bindings, and the device's reachability when pressed), app starts
// and restarts (the chosen tier goes back to 1), the store's counters and pending list, and the tiers'
// settings in the scene. A `call` or a direct change of the store makes the chosen tier unknown until the
// next tier press or restart; a reward kept only after waiting in memory (`held`) is not held to the tier
// chosen when it is written.

#include <pitstop/simulation/RuleModel.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace pitstop {

class VideoRewardModel : public RuleModel {
public:
    VideoRewardModel() : RuleModel("video rewards") {}

    void on_rebase(Simulation& sim) override;
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_store(Simulation& sim) override;

private:
    void credited(Simulation& sim, const TraceEvent& e);
    struct Tiers {
        std::vector<std::int64_t> videos, rewards; // numberOfvideo, watchVideoReward
    };
    // The tiers as the scene set them, as last seen; nullopt while no store was ever placed.
    std::optional<Tiers> tiers() const;

    std::map<int, std::int64_t> count_; // the tiers' counters as the rules make them
    std::multiset<int> pending_;
    std::optional<int> chosen_ = 1;     // the tier a reward approved now counts for
    bool from_pending_ = false;         // the next credit pays a pending reward
    std::optional<int> pending_tier_;   // and its tier
    SceneSettings settings_ { "WatchVideoStore", { "numberOfvideo", "watchVideoReward" } };
};

}
