#pragma once
// The explorer's invariants, checked against the trace, the log and the store of a Simulation, never against
// the components' own view of themselves.
//
//   Invariants invariants;
//   sim.set_frame_observer([&] { invariants.check(sim); }); // after every frame and every restart
//   if (auto& v = invariants.violation()) report(v->name, v->evidence);
//
// Each check looks only at what is new since the last one (trace events, log lines), so checking after
// every frame stays cheap. The first violation is kept; later checks do nothing.
//
// Names: "coins" (the stored balance is the start plus the credits minus the purchases in the trace, never
// negative), "rewards" (every approved reward the game pays for is credited or kept pending
// within a bound, never more credits than approvals, the stored pending list matches the trace), "guns" (the
// owned list holds each gun once, only guns granted at the start or bought), "stored data" (the typed arrays
// and the JSON files written to the data folder decode), "liveness" (no loading panel stays up past a
// bound, no ad request stays without an outcome past a bound; no network's loads fail more than a bound a minute, but for the main menu, where the game's AppLovin
// retry is unbounded by design), "no error escapes" (nothing reached the engine's last-resort guard).
//
// Beside them, the rule models (RuleModel): "video rewards", "gun store", "ad outcomes", "dispatcher orders", "audio", "network ids" and "documents" hold the session to what the
// game's rules make happen, not only to its own books.

#include <pitstop/simulation/Forward.h>

#include <cstddef>
#include <pitstop/simulation/BranchCoverage.h>
#include <pitstop/simulation/RuleModel.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pitstop {

struct InvariantViolation {
    std::string name;     // "coins", "rewards", ...
    std::string evidence; // what was found, with the game time
};

class Invariants {
public:
    // Unscaled seconds an approved reward may wait to be credited or kept, and a loading panel may stay up.
    static constexpr double reward_bound = 5;
    static constexpr double panel_bound = 60;
    // Unscaled seconds an ad request may stay without an outcome: a flow ends within its probe, its loads
    // and the ad on screen.
    static constexpr double request_bound = 120;
    // Failed loads of one network within a minute of simulated time beyond which it is retrying without end.
    static constexpr std::size_t failed_load_bound = 1000;

    Invariants();
    ~Invariants();
    Invariants(const Invariants&) = delete;
    Invariants& operator=(const Invariants&) = delete;

    void check(Simulation& sim);
    // The scenario changed the store directly (`pref set`, a `call`): what is stored now is the new start.
    void rebase(Simulation& sim);
    const std::optional<InvariantViolation>& violation() const { return violation_; }
    // The branches of the decision tables the session reached so far.
    const std::set<std::string>& branches() const { return coverage_.reached(); }

private:
    void fail(const Simulation& sim, std::string name, std::string evidence);
    void read_trace(Simulation& sim);
    void check_rewards(Simulation& sim);
    void read_log(Simulation& sim);
    void check_store(Simulation& sim);
    void check_panels(Simulation& sim);
    void check_requests(Simulation& sim);
    void report_models(const Simulation& sim);
    void read_requests(Simulation& sim, std::uint64_t before);

    bool started_ = false;
    std::uint64_t events_seen_ = 0;
    std::uint64_t lines_seen_ = 0;
    std::uint64_t store_seen_ = 0;
    std::int64_t coins_start_ = 0;
    std::int64_t coins_net_ = 0;
    std::int64_t credits_ = 0; // credited events, paid from pending included
    std::int64_t approvals_ = 0;
    std::int64_t kept_ = 0;    // rewards kept pending
    std::int64_t paid_from_pending_ = 0;
    std::int64_t pending_start_ = 0;
    std::deque<double> unanswered_; // real times of approvals not yet credited or kept
    std::int64_t excused_ = 0;      // approvals the store could not save at all (it refused the writes)
    std::uint64_t refused_seen_ = 0;
    std::set<int> guns_allowed_;
    std::optional<int> granted_; // the gun the store grants once, with its marker
    std::optional<double> panel_since_;
    std::deque<double> failed_loads_[5]; // per network, the real times of the last minute's failed loads
    std::vector<std::unique_ptr<RuleModel>> models_;
    BranchCoverage coverage_;
    std::uint64_t requests_seen_ = 0;
    std::vector<int> open_requests_; // ids of requests seen and not yet finished
    std::optional<InvariantViolation> violation_;
};

}
