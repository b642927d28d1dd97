/*
 * Replays the reward rules beside the app and reports where the two differ. A rebase takes the
 * counters and the pending list from the store, trace events move that expected state on, and the
 * store check compares it with what is saved. A payment from the pending list is followed as two
 * events, "paid from pending" and then "credited", linked by from_pending_ and pending_tier_.
 * While chosen_ is empty the tier is unknown, and the checks against it are skipped.
 */
#include <pitstop/simulation/VideoRewardModel.h>

#include <pitstop/base/StrictNumber.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <limits>

namespace pitstop {

namespace {

constexpr std::string_view counter_prefix = "GetWatchVideo";

std::string counter_key(int tier) { return std::string(counter_prefix) + std::to_string(tier); }

std::string tiers_text(const std::multiset<int>& tiers)
{
    return list_text(std::vector<int>(tiers.begin(), tiers.end()));
}

// The tier a press chooses: the argument of the button's binding to the rewarded-video store's tier
// operation, as the scene set it.
std::optional<int> pressed_tier(const TraceEvent& press)
{
    // A call and its argument are neighbouring entries, so they are matched in pairs; the i + 1
    // bound keeps a call in the last place from reading past the end.
    for (std::size_t i = 0; i + 1 < press.args.size(); ++i)
        if (press.args[i].first == "call" && press.args[i].second == "WatchVideoBtnClicked"
            && press.args[i + 1].first == "arg") {
            if (auto tier = parse_whole<int>(press.args[i + 1].second))
                return *tier;
        }
    return std::nullopt;
}

}

void VideoRewardModel::on_rebase(Simulation& sim)
{
    count_.clear();
    for (const auto& entry : sim.prefs().entries()) {
        if (!entry.key.starts_with(counter_prefix))
            continue;
        // Only spellings that counter_key can produce are taken: "GetWatchVideo07" would otherwise
        // land on tier 7 beside "GetWatchVideo7". Nine digits give at most 999999999, which fits
        // an int.
        auto digits = std::string_view(entry.key).substr(counter_prefix.size());
        if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // A counter stored as another type is taken as 0.
        const auto* value = std::get_if<std::int32_t>(&entry.value);
        count_[parse_whole<int>(digits).value_or(0)] = value ? *value : 0; // nine digits at most: always read
    }
    auto pending = stored_int_array(sim.prefs(), Data_GT::pending_rewards_key);
    pending_ = pending ? std::multiset<int>(pending->begin(), pending->end()) : std::multiset<int> {};
    chosen_.reset();
    from_pending_ = false;
}

void VideoRewardModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run) {
        if (e.name == "scene load")
            settings_.look(sim.engine());
        // A press moves the choice only when it names a tier and the device was online; otherwise
        // the earlier choice stands.
        if (e.name == "app start" || e.name == "restart")
            chosen_ = 1; // the process-wide choice starts again with the app
        else if (e.name == "command" && trace_arg(e, "text").starts_with("call "))
            chosen_.reset(); // a direct call may choose a tier, or pay one, as no player could
        else if (e.name == "press")
            if (auto tier = pressed_tier(e); tier && trace_arg(e, "online") == "yes")
                chosen_ = *tier;
        return;
    }
    if (e.kind != TraceKind::Reward)
        return;
    auto tier = trace_number(e, "tier");
    if (!tier)
        return fail("a \"" + e.name + "\" event names no tier");
    const int t = int(*tier);
    if (e.name == "pending") {
        // A reward the store refused to keep waits in memory and is written, and traced, with a later write,
        // by when another tier may be chosen.
        if (chosen_ && t != *chosen_ && trace_arg(e, "held") != "true")
            return fail("a reward was kept pending for tier " + std::to_string(t) + "; the tier chosen when it "
                "was approved is " + std::to_string(*chosen_));
        pending_.insert(t);
    } else if (e.name == "paid from pending") {
        // Several rewards of one tier may wait together, so a single entry is erased by iterator:
        // paying tier 1 from {1, 1, 2} leaves {1, 2}, where erasing by value would leave {2}.
        auto it = pending_.find(t);
        if (it == pending_.end())
            return fail("a pending reward was paid for tier " + std::to_string(t) + "; the pending rewards were "
                + tiers_text(pending_));
        pending_.erase(it);
        from_pending_ = true;
        pending_tier_ = t;
    } else if (e.name == "credited") {
        credited(sim, e);
    }
}

void VideoRewardModel::credited(Simulation& sim, const TraceEvent& e)
{
    const int t = int(*trace_number(e, "tier"));
    // Taken and cleared before any check can return, so a failed credit does not make the next one
    // look like a pending payment.
    const bool from_pending = std::exchange(from_pending_, false);
    if (from_pending && pending_tier_ && t != *pending_tier_)
        return fail("the pending reward of tier " + std::to_string(*pending_tier_) + " was credited to tier "
            + std::to_string(t));
    if (!from_pending && chosen_ && t != *chosen_)
        return fail("a reward was credited to tier " + std::to_string(t) + "; the tier chosen when it was approved "
            "is " + std::to_string(*chosen_));

    const std::int64_t before = count_.contains(t) ? count_[t] : 0;
    // The sum is made in 64 bits and then capped at the largest 32-bit value, so a full counter
    // stays there instead of overflowing.
    const std::int64_t watched = std::min<std::int64_t>(before + 1, std::numeric_limits<std::int32_t>::max());
    auto got_watched = trace_number(e, "watched");
    auto got_coins = trace_number(e, "coins");
    // An event without the number gives an empty optional, which is unequal to any count and so
    // fails as well.
    if (got_watched != watched)
        return fail("tier " + std::to_string(t) + " counted " + trace_arg(e, "watched") + " watched videos; its "
            "counter was " + std::to_string(before) + ", so this video is number " + std::to_string(watched));

    settings_.look(sim.engine());
    const auto settings = tiers();
    if (!settings)
        return; // a store never seen: the counts are followed, the payouts cannot be judged
    const auto& needed = settings->videos;
    const auto& pays = settings->rewards;
    // The two lists may differ in length, and a tier needs an entry in both. The sign is tested
    // first because a negative tier would turn into a huge index.
    if (t < 0 || std::size_t(t) >= std::min(needed.size(), pays.size()))
        return fail("a reward was credited to tier " + std::to_string(t) + ", which the store does not have");
    // With 3 videos needed and a reward of 50, videos 1 and 2 pay 0 and video 3 pays 50. The test
    // is >= because a stored counter may start past the number: from 5, the next video is 6 and
    // pays.
    const bool pays_out = watched >= needed[std::size_t(t)];
    const std::int64_t coins = pays_out ? pays[std::size_t(t)] : 0;
    if (got_coins != coins)
        return fail("video " + std::to_string(watched) + " of tier " + std::to_string(t) + " (which pays "
            + std::to_string(pays[std::size_t(t)]) + " at " + std::to_string(needed[std::size_t(t)]) + ") paid "
            + trace_arg(e, "coins") + " coins; the rules pay " + std::to_string(coins));
    // After a payout the count starts over, so the tier's next video is number 1 again.
    count_[t] = pays_out ? 0 : watched;
}

std::optional<VideoRewardModel::Tiers> VideoRewardModel::tiers() const
{
    auto videos = settings_.get("numberOfvideo");
    auto rewards = settings_.get("watchVideoReward");
    if (!videos || !rewards)
        return std::nullopt;
    return Tiers { whole_numbers(*videos), whole_numbers(*rewards) };
}

void VideoRewardModel::on_store(Simulation& sim)
{
    const auto& store = sim.prefs();
    // A missing key reads as 0, so a counter expected to be 0 matches whether or not it was ever
    // written.
    for (const auto& [tier, count] : count_) {
        const std::int64_t stored = store.get_int(counter_key(tier), 0);
        if (stored != count)
            return fail("the stored counter of tier " + std::to_string(tier) + " is " + std::to_string(stored)
                + "; the credits since the start make it " + std::to_string(count));
    }
    // Covers the tiers without an entry in count_, which the loop above does not reach; how many
    // there are is known only from the settings.
    if (const auto settings = tiers())
        for (int tier = 0; std::size_t(tier) < settings->videos.size(); ++tier)
            if (!count_.contains(tier) && store.get_int(counter_key(tier), 0) != 0)
                return fail("the stored counter of tier " + std::to_string(tier) + " is "
                    + std::to_string(store.get_int(counter_key(tier), 0)) + " with no credit since the start");
    // A missing key stands for an empty list, so it agrees only with an empty pending_.
    if (!store.has_key(Data_GT::pending_rewards_key)) {
        if (!pending_.empty())
            return fail("no pending reward is stored; the trace kept " + tiers_text(pending_) + " and did not pay them");
        return;
    }
    auto stored = stored_int_array(store, Data_GT::pending_rewards_key);
    if (!stored)
        return; // "stored data" reports a list that does not decode
    // Compared as multisets, so order does not matter but the number of copies does: {1, 2, 1}
    // equals {1, 1, 2} but not {1, 2}.
    std::multiset<int> tiers(stored->begin(), stored->end());
    if (tiers != pending_)
        return fail("the stored pending rewards are " + list_text(*stored) + "; the trace kept and did not pay "
            + tiers_text(pending_));
}

}
