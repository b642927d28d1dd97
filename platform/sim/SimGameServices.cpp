/*
 * Records a score at once when signed in, and hands the outcome to the event queue for later.
 */
#include <pitstop/platform/sim/SimGameServices.h>

#include <pitstop/platform/sim/SimEventQueue.h>

namespace pitstop {

void SimGameServices::report_score(
    std::string_view leaderboard_id, std::int64_t score, std::function<void(bool success)> done)
{
    // Fixed at the call, so a later sign-out does not change the reported result.
    const bool ok = signed_in_;
    if (ok) {
        counters_.add("reported");
        counters_.set("last", score);
        last_leaderboard_ = std::string(leaderboard_id);
    }
    // A restart changes run_, which drops completions posted before it.
    queue_.post(0, [this, run = run_, ok, done = std::move(done)] {
        if (run == run_ && done)
            done(ok);
    });
}

std::optional<long long> SimGameServices::counter(std::string_view name) const
{
    if (name == "reported" || name == "last")
        return counters_.get(name);
    return std::nullopt;
}

}
