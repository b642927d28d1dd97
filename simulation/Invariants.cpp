/*
 * Checks a running simulation against rules on rewards, coins, guns, stored data and liveness, and
 * keeps the first violation found. Each check reads what the trace and the log have gained since
 * the last one into running counters and hands events and finished requests to the rule models;
 * only then are the counters compared with the store. The order matters, since a balance compared
 * before its credits were read would look wrong. A rebase moves the starting values of the coins
 * and the pending list, not their counters, so that the sums agree with what the store holds at
 * that moment.
 */
#include <pitstop/simulation/Invariants.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/JsonText.h>
#include <pitstop/base/Log.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/simulation/AdGatesModel.h>
#include <pitstop/simulation/AdOutcomeModel.h>
#include <pitstop/simulation/AudioModel.h>
#include <pitstop/simulation/CatalogueModel.h>
#include <pitstop/simulation/DispatcherOrderModel.h>
#include <pitstop/simulation/DispatcherOutcomeModel.h>
#include <pitstop/simulation/DocumentsModel.h>
#include <pitstop/simulation/GunStoreModel.h>
#include <pitstop/simulation/NetworkIdsModel.h>
#include <pitstop/simulation/RemoteWalkModel.h>
#include <pitstop/simulation/Simulation.h>
#include <pitstop/simulation/VideoRewardModel.h>

#include <algorithm>

namespace pitstop {

namespace {

constexpr const char* owned_guns_key = "PurchasedItem";

// An absent argument and one that is not a whole number both read as 0, so callers cannot tell
// them from a real 0.
std::int64_t arg_number(const TraceEvent& e, std::string_view name)
{
    for (const auto& [key, value] : e.args)
        if (key == name) {
            return parse_whole<std::int64_t>(value).value_or(0);
        }
    return 0;
}

std::string arg_text(const TraceEvent& e, std::string_view name)
{
    for (const auto& [key, value] : e.args)
        if (key == name)
            return value;
    return {};
}

// Reads a typed array the way the game does, into a scratch log; fails with the game's error line when it
// does not decode.
Result<std::vector<int>> decode_array(PrefStore& store, const char* key)
{
    // The decode error is looked for among the log lines, so a private log keeps it apart from the
    // simulation's own log, which read_log examines.
    Log scratch;
    auto values = TypedPrefs(store, scratch).GetIntArray(key);
    for (const auto& line : scratch.lines())
        if (line.level == LogLevel::Error)
            return Error { line.text };
    return values;
}

// The approvals the game pays for: every AppLovin one, and a finished Unity rewarded video that the store or
// a direct command showed. AdMob's rewards and the dispatcher's rewarded videos pay nothing.
bool pays_coins(const Trace& trace, const TraceEvent& e)
{
    if (e.network == AdNetwork::AppLovin)
        return true;
    if (e.network != AdNetwork::Unity)
        return false;
    const auto* request = trace.request(e.request);
    return request && (request->system == AdSystem::Store || request->system == AdSystem::Direct);
}

}

// Events reach the models in this order and their failures are collected in it too, so when two
// models fail on the same event the earlier one's is kept.
Invariants::Invariants()
{
    models_.push_back(std::make_unique<VideoRewardModel>());
    models_.push_back(std::make_unique<GunStoreModel>());
    models_.push_back(std::make_unique<AdOutcomeModel>());
    models_.push_back(std::make_unique<DispatcherOrderModel>());
    models_.push_back(std::make_unique<DispatcherOutcomeModel>());
    models_.push_back(std::make_unique<RemoteWalkModel>());
    models_.push_back(std::make_unique<AdGatesModel>());
    models_.push_back(std::make_unique<AudioModel>());
    models_.push_back(std::make_unique<NetworkIdsModel>());
    models_.push_back(std::make_unique<DocumentsModel>());
    models_.push_back(std::make_unique<CatalogueModel>());
}

// Gathers new request ids, then passes on those that finished before the given record. Ids still
// running, or finished at or after it, stay in the open list for a later call: with `before` at
// 40, a request ended at 39 is handed over and one ended at 40 waits.
void Invariants::read_requests(Simulation& sim, std::uint64_t before)
{
    const auto& trace = sim.trace();
    const auto& requests = trace.requests();
    for (requests_seen_ = std::max(requests_seen_, requests.first_index()); requests_seen_ < requests.end_index();
         ++requests_seen_)
        open_requests_.push_back(requests.at(requests_seen_).id);
    // The requests that finished before the record `before`, in the order they finished, so that a model
    // sees them in their place among the events (a request of an app run before the restart that ended it).
    std::vector<const AdRequest*> finished;
    std::erase_if(open_requests_, [&](int id) {
        const auto* request = trace.request(id);
        if (!request)
            return true;
        if (!request->finished || request->end.order >= before)
            return false;
        finished.push_back(request);
        return true;
    });
    std::sort(finished.begin(), finished.end(),
        [](const AdRequest* a, const AdRequest* b) { return a->end.order < b->end.order; });
    for (const auto* request : finished) {
        coverage_.on_request(*request);
        for (auto& model : models_)
            model->on_request(sim, *request);
    }
    report_models(sim);
}

Invariants::~Invariants() = default;

void Invariants::report_models(const Simulation& sim)
{
    for (auto& model : models_)
        if (auto evidence = model->take_failure())
            fail(sim, model->name(), std::move(*evidence));
}

void Invariants::fail(const Simulation& sim, std::string name, std::string evidence)
{
    if (violation_)
        return;
    const auto& now = sim.trace().now();
    violation_ = InvariantViolation { std::move(name),
        "frame " + std::to_string(now.frame) + ", " + format_number(now.real_time) + " s: " + std::move(evidence) };
}

// Takes the store as it now stands for the new starting point. Unread events are read first,
// because their credits and purchases belong to the counters that the new starting values are
// worked out from.
void Invariants::rebase(Simulation& sim)
{
    if (violation_)
        return;
    read_trace(sim);
    // Raised if needed to the number of rewards already answered, so that check_rewards does not
    // find more answers than approvals; approvals still waiting are then excused rather than
    // timed.
    approvals_ = std::max(approvals_, (credits_ - paid_from_pending_) + kept_);
    excused_ += std::int64_t(unanswered_.size());
    unanswered_.clear();
    // Chosen so that start plus net equals the stored balance now: with 500 stored and a net of
    // 120 the start becomes 380, and a later credit of 50 gives 380 + 170 = 550.
    coins_start_ = std::int64_t(sim.prefs().get_int("coins", 0)) - coins_net_;
    auto pending = sim.prefs().has_key(Data_GT::pending_rewards_key)
        ? decode_array(sim.prefs(), Data_GT::pending_rewards_key) : std::vector<int> {};
    // The same for the pending list: 2 stored, 3 kept and 2 paid give a start of 1, and 1 + 3 - 2
    // is 2 again. A list that does not decode counts as empty here.
    pending_start_ = std::int64_t(pending ? pending->size() : 0) - (kept_ - paid_from_pending_);
    if (auto owned = decode_array(sim.prefs(), owned_guns_key))
        guns_allowed_.insert(owned->begin(), owned->end());
    store_seen_ = 0;
    for (auto& model : models_)
        model->on_rebase(sim);
    report_models(sim);
}

void Invariants::check(Simulation& sim)
{
    if (violation_)
        return;
    if (!started_) {
        started_ = true;
        guns_allowed_.insert(0); // the gun every player starts with
        for (auto& model : models_)
            model->on_rebase(sim);
    }
    read_trace(sim);
    // The unread events have been dealt with by now, so requests that finished after the last of
    // them are passed on with no upper limit.
    read_requests(sim, UINT64_MAX);
    check_rewards(sim);
    read_log(sim);
    // The store is compared only after a new batch of writes, or during frame 0, when what was
    // stored at the start is looked at even if nothing was written.
    if (sim.ledger().batches() != store_seen_ || sim.trace().now().frame == 0) {
        store_seen_ = sim.ledger().batches();
        check_store(sim);
        for (auto& model : models_)
            if (!violation_)
                model->on_store(sim);
        report_models(sim);
    }
    for (auto& model : models_)
        if (!violation_)
            model->on_frame(sim);
    report_models(sim);
    check_panels(sim);
    check_requests(sim);
}

void Invariants::read_trace(Simulation& sim)
{
    const auto& events = sim.trace().events();
    // Read every frame, so nothing leaves the trace's window unread but in a frame that records more than
    // the whole window; what did is skipped.
    for (events_seen_ = std::max(events_seen_, events.first_index()); events_seen_ < events.end_index() && !violation_;
         ++events_seen_) {
        const auto& e = events.at(events_seen_);
        // Requests that ended earlier go first; a model would otherwise see this event before an
        // outcome that preceded it.
        read_requests(sim, e.at.order);
        if (violation_)
            break;
        coverage_.on_event(e);
        for (auto& model : models_)
            model->on_event(sim, e);
        report_models(sim);
        if (e.kind == TraceKind::Sdk && e.name == "reward" && pays_coins(sim.trace(), e)) {
            ++approvals_;
            unanswered_.push_back(e.at.real_time);
        } else if (e.kind == TraceKind::Sdk && e.name == "failed to load" && e.network
            && sim.engine().active_scene_name() != "MainMenu") {
            // A sliding minute for each network: failures at 0, 30 and 61 s leave two in the
            // window, as 61 - 0 is over 60, while one exactly 60 s old still counts. Failures in
            // the main menu are left out.
            auto& window = failed_loads_[std::size_t(*e.network)];
            window.push_back(e.at.real_time);
            while (!window.empty() && e.at.real_time - window.front() > 60)
                window.pop_front();
            if (window.size() > failed_load_bound)
                fail(sim, "liveness", std::string(network_word(*e.network)) + " failed to load "
                    + std::to_string(window.size()) + " times within a minute and is still asked");
        } else if (e.kind == TraceKind::Reward && e.name == "credited") {
            ++credits_;
            coins_net_ += arg_number(e, "coins");
        } else if (e.kind == TraceKind::Reward && e.name == "pending") {
            // Example: three approvals, none answered and two excused, leave one waiting. Saving a
            // held reward makes one answered and one excused, and 3 - 1 - 1 still leaves one;
            // without lowering the excused count it would be 0 and the waiting approval would be
            // forgotten.
            ++kept_;
            // A reward held in memory while the store refused, saved now: if its approval was excused when
            // the store refused, it is answered after all.
            if (arg_text(e, "held") == "true" && excused_ > 0)
                --excused_;
        } else if (e.kind == TraceKind::Reward && e.name == "paid from pending") {
            ++paid_from_pending_;
        } else if (e.kind == TraceKind::Purchase && e.name == "gun bought") {
            coins_net_ -= arg_number(e, "price");
            guns_allowed_.insert(int(arg_number(e, "gun")));
        } else if (e.kind == TraceKind::Download && e.name == "cache write") {
            auto file = arg_text(e, "file");
            // The file is read as it is now, not as it was when the event was recorded, and one
            // that has gone since is passed over.
            if (file.ends_with(".json") && sim.files().exists(file)) {
                auto text = sim.files().read_text(file);
                if (!text || !parse_json_text(*text))
                    fail(sim, "stored data", "the cache file " + file + " written at "
                        + format_number(e.at.real_time) + " s does not decode");
            }
        }
    }
}

void Invariants::check_rewards(Simulation& sim)
{
    if (violation_)
        return;
    const double now = sim.trace().now().real_time;
    // A credit or a kept reward answers the oldest approval; a credit from the pending list answered one when
    // it was kept.
    const std::int64_t answered = (credits_ - paid_from_pending_) + kept_;
    if (answered > approvals_)
        return fail(sim, "rewards", std::to_string(answered) + " rewards credited or kept for "
            + std::to_string(approvals_) + " approved by a network");
    // Answers carry no link to a particular approval, so the oldest are dropped until the count
    // fits: 5 approvals, 3 answers and 1 excused leave only the newest waiting. This comes before
    // the refusal below, so that approvals already answered are not excused as well.
    while (!unanswered_.empty() && std::int64_t(unanswered_.size()) > approvals_ - answered - excused_)
        unanswered_.pop_front();
    // A store that refuses every write can keep no reward: the ones waiting when it refused are excused.
    if (sim.ledger().refused() != refused_seen_) {
        refused_seen_ = sim.ledger().refused();
        excused_ += std::int64_t(unanswered_.size());
        unanswered_.clear();
    }
    if (!unanswered_.empty() && now - unanswered_.front() > reward_bound)
        fail(sim, "rewards", "a reward approved at " + format_number(unanswered_.front())
            + " s was neither credited nor kept pending");
}

void Invariants::read_log(Simulation& sim)
{
    const auto& lines = sim.log().lines();
    for (lines_seen_ = std::max(lines_seen_, lines.first_index()); lines_seen_ < lines.end_index(); ++lines_seen_) {
        const auto& line = lines.at(lines_seen_);
        coverage_.on_log(line);
        if (line.level == LogLevel::Error && line.text.starts_with("Exception in "))
            return fail(sim, "no error escapes", "the engine caught: " + line.text);
    }
}

void Invariants::check_store(Simulation& sim)
{
    auto& store = sim.prefs();
    const std::int64_t coins = store.get_int("coins", 0);
    const std::int64_t expected = coins_start_ + coins_net_;
    if (coins < 0)
        return fail(sim, "coins", "the stored balance is negative: " + std::to_string(coins));
    if (coins != expected)
        return fail(sim, "coins", "the stored balance is " + std::to_string(coins) + "; the trace's credits and "
            "purchases make it " + std::to_string(expected) + " (start " + std::to_string(coins_start_) + ")");

    if (store.has_key(Data_GT::pending_rewards_key)) {
        auto pending = decode_array(store, Data_GT::pending_rewards_key);
        if (!pending)
            return fail(sim, "stored data",
                std::string(Data_GT::pending_rewards_key) + " does not decode: " + pending.error());
    }
    // No key means an empty list; when there is one, the block above has already shown that it
    // decodes, which the dereference relies on.
    auto pending = store.has_key(Data_GT::pending_rewards_key)
        ? *decode_array(store, Data_GT::pending_rewards_key) : std::vector<int> {};
    const std::int64_t want_pending = pending_start_ + kept_ - paid_from_pending_;
    if (std::int64_t(pending.size()) != want_pending)
        return fail(sim, "rewards", "the stored pending list " + list_text(pending) + " holds "
            + std::to_string(pending.size()) + " rewards; the trace kept " + std::to_string(kept_) + " and paid "
            + std::to_string(paid_from_pending_) + " of them");

    if (store.has_key(owned_guns_key)) {
        auto owned = decode_array(store, owned_guns_key);
        if (!owned)
            return fail(sim, "stored data", std::string(owned_guns_key) + " does not decode: " + owned.error());
        auto sorted = *owned;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return fail(sim, "guns", "the owned list " + list_text(*owned) + " holds a gun twice");
        for (int gun : *owned) {
            // The starting gun is recognised from the list itself: once the marker is set, the
            // first gun not yet allowed is taken as the granted one. This happens once, so a
            // second unknown gun fails.
            if (!guns_allowed_.contains(gun) && !granted_ && store.get_int("gunDefult", 0) != 0) {
                granted_ = gun;
                guns_allowed_.insert(gun);
            }
            if (!guns_allowed_.contains(gun))
                return fail(sim, "guns", "the owned list " + list_text(*owned) + " holds gun " + std::to_string(gun)
                    + ", neither granted at the start nor bought");
        }
    }
}

void Invariants::check_requests(Simulation& sim)
{
    const auto& trace = sim.trace();
    if (trace.open_requests().empty())
        return;
    // Just the first open request is timed; this covers the others as long as it is the one begun
    // earliest.
    const auto* oldest = trace.request(*trace.open_requests().begin());
    if (oldest && trace.now().real_time - oldest->start.real_time > request_bound)
        fail(sim, "liveness", "ad request " + std::to_string(oldest->id) + " (" + oldest->label + ") begun at "
            + format_number(oldest->start.real_time) + " s has no outcome");
}

// The time runs from the first check that finds a panel and starts over when a check finds none,
// so panels that follow each other with no such check between them count as one.
void Invariants::check_panels(Simulation& sim)
{
    const double now = sim.trace().now().real_time;
    if (!sim.engine().find("LoadingPanel(Clone)")) {
        panel_since_.reset();
        return;
    }
    if (!panel_since_)
        panel_since_ = now;
    else if (now - *panel_since_ > panel_bound)
        fail(sim, "liveness", "a loading panel has been up since " + format_number(*panel_since_) + " s");
}

}
