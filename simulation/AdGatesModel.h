#pragma once
// What keeps the placements' ads from a new player, as a model:
//
//   - "AdsShow", stored, is 0 on a fresh install and becomes 1 (for good, across restarts) when a
//     game-end flow reaches its rules; `adsCount` is 0 at the start of every app run.
//   - A flow that reaches its placement's rules goes on to ask the networks only when: at the main menu,
//     "AdsShow" is set and `adsCount` is at least 1 (a first visit with "AdsShow" set only raises it to 1);
//     at the selection and the pause, "AdsShow" is set (the selection adds 1 to `adsCount` first); at the
//     game end, `adsCount` is at least 1 or "AdsShow" is set (and it adds 1 to `adsCount` after, in any case).
//   - After each such flow the engine's `adsCount` is the model's, and after a game end "AdsShow" is stored
//     as 1 (unless the store refused the write).
//
// A flow started again before it ended ("shown again") goes on unrecorded and may reach the rules: from then
// until it must have ended, nothing is judged, and what it left is learnt afresh.
//
// What it learns from: the placement's requests (a flow that reached the rules ends shown, "nobody ready" or
// "held back"), app starts and restarts, the stored "AdsShow" when the session starts, the scenario changes
// the store or a flow was started again, and the engine's `adsCount` then.

#include <pitstop/simulation/RuleModel.h>

#include <cstdint>
#include <optional>

namespace pitstop {

class AdGatesModel : public RuleModel {
public:
    AdGatesModel() : RuleModel("ad gates") {}

    void on_rebase(Simulation& sim) override;
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_request(Simulation& sim, const AdRequest& request) override;

private:
    void learn(Simulation& sim);

    std::optional<bool> ads_show_;       // nullopt: not known (a refused write: the next start reads it)
    std::optional<std::int64_t> count_;  // nullopt: not known
    bool read_at_start_ = false;
    std::uint64_t refused_seen_ = 0;
    ScenarioCalls calls_;
    double settled_after_ = -1; // real time after which no flow started again may still be running
};

}
