#include <pitstop/simulation/RemoteWalkModel.h>

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/services/MemoryRemoteSettings.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>

namespace pitstop {

namespace {

std::optional<AdNetwork> slot_network(int number)
{
    switch (number) {
    case 0: return AdNetwork::Chartboost;
    case 1: return AdNetwork::AdMob;
    case 2: return AdNetwork::Unity;
    case 3: return AdNetwork::AppLovin;
    default: return std::nullopt;
    }
}

// Where a walk from `from` ends, when the questions it asked and what it showed are the rules' from there;
// nullopt when they are not.
std::optional<int> walk(const std::array<int, 4>& slots, bool promotion, int from,
    const std::vector<const TraceStep*>& asked, std::optional<AdNetwork> shown)
{
    std::size_t next = 0;
    int at = from;
    while (at <= 3) {
        auto network = slot_network(slots[std::size_t(at)]);
        if (!network)
            break; // the walk ends here, and the position stays
        if (*network == AdNetwork::Chartboost && !promotion) {
            ++at;
            continue;
        }
        if (next == asked.size() || asked[next]->network != *network)
            return std::nullopt;
        if (found_ready(*asked[next++]))
            return shown == network && next == asked.size() ? std::optional<int>(0) : std::nullopt;
        ++at;
    }
    if (next != asked.size() || shown)
        return std::nullopt;
    return at;
}

std::string slots_text(const std::array<int, 4>& slots, bool promotion)
{
    std::string s;
    for (int n : slots)
        s += (s.empty() ? "" : " ") + std::to_string(n);
    return "[" + s + "], promotion " + (promotion ? "on" : "off");
}

std::string positions_text(const std::set<std::vector<int>>& all)
{
    std::set<int> from;
    for (const auto& p : all)
        from.insert(p.begin(), p.end());
    std::string s;
    for (int n : from)
        s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

}

void RemoteWalkModel::on_rebase(Simulation& sim)
{
    // A scenario's `call` may have walked a caller or shown an order of its own: positions are not known.
    positions_.clear();
    // Every event so far was read, so the world's settings now are those of the trace's end.
    const auto& remote = sim.remote();
    for (int n = 0; n < 4; ++n)
        world_.slots[std::size_t(n)] = remote.get_int("AdPriority" + std::to_string(n), n);
    world_.promotion = remote.get_bool("CB_promotion", false);
    online_ = sim.device().reachability != Reachability::NotReachable;
}

void RemoteWalkModel::on_event(Simulation& sim, const TraceEvent& e)
{
    calls_.on_event(e);
    if (e.kind != TraceKind::Run)
        return;
    if (e.name == "app start" || e.name == "restart") {
        order_ = Order {};
        positions_.clear();
        configurations_.clear();
        callers_.clear();
        return;
    }
    if (e.name == "net") {
        online_ = trace_arg(e, "online") == "yes";
        return;
    }
    if (e.name == "remote") {
        // As the settings service reads a value of the other kind: a truth value as 1 or 0, a number as on
        // when it is not 0.
        const auto key = trace_arg(e, "key"), value = trace_arg(e, "value");
        std::optional<int> number;
        if (value == "true" || value == "false")
            number = value == "true" ? 1 : 0;
        else if (auto whole = parse_whole<int>(value))
            number = *whole;
        if (key == "CB_promotion" && number)
            world_.promotion = *number != 0;
        for (int n = 0; n < 4; ++n)
            if (key == "AdPriority" + std::to_string(n) && number)
                world_.slots[std::size_t(n)] = *number;
        return;
    }
    if (e.name != "scene load")
        return;
    auto& engine = sim.engine();
    std::vector<Ref<Component>> configurations, callers;
    engine.visit_placed([&](GameObject& o) {
        for (auto& c : o.components()) {
            if (c->removed())
                continue;
            if (c->type_name() == "AdsIds_GT" && o.active_in_hierarchy())
                configurations.emplace_back(c.get());
            if (c->type_name() == "AdsCallerGT")
                if (const auto* field = c->type().field("adLocation"); field && field->get(*c) == "GameEnd")
                    callers.emplace_back(c.get());
        }
    });
    const auto seen = [](const std::vector<Ref<Component>>& before, const Ref<Component>& c) {
        return std::find(before.begin(), before.end(), c) != before.end();
    };
    if (std::any_of(configurations.begin(), configurations.end(), [&](const auto& c) { return !seen(configurations_, c); })) {
        // Created with the scene: the world's settings as the trace had them when it loaded.
        order_ = online_ ? world_ : Order {};
    }
    configurations_ = std::move(configurations);
    const auto kept = std::count_if(callers.begin(), callers.end(), [&](const auto& c) { return seen(callers_, c); });
    if (kept == 0)
        positions_ = { std::vector<int>(callers.size(), 0) };
    else if (std::size_t(kept) != callers.size() || callers.size() != callers_.size())
        positions_.clear(); // some kept, some new: which position is whose is not followed
    callers_ = std::move(callers);
}

void RemoteWalkModel::on_request(Simulation&, const AdRequest& r)
{
    if (r.system != AdSystem::Placement || r.label != "GameEnd" || positions_.empty())
        return;
    if (calls_.made(r.start)) {
        positions_.clear(); // a walk or order the scenario called: where the callers stand is not followed
        return;
    }
    // Only a walk that ran is judged: the others ended before the placement's rules, or were held back.
    if (!r.shown_by && r.why_none != "nobody ready") {
        // An error inside the walk: where it stopped is not followed; a flow started again: the first may
        // still walk, unrecorded.
        if (r.why_none == "shown again" || (reached_placement_rules(r) && r.why_none != "held back"))
            positions_.clear();
        return;
    }
    const auto asked = questions(r);
    std::set<std::vector<int>> allowed;
    for (const auto& positions : positions_)
        for (std::size_t caller = 0; caller < positions.size(); ++caller) {
            if (caller > 0 && positions[caller] == positions[caller - 1])
                continue; // the same walk as the caller before
            if (auto end = walk(order_.slots, order_.promotion, positions[caller], asked, r.shown_by)) {
                auto after = positions;
                after[caller] = *end;
                std::sort(after.begin(), after.end());
                allowed.insert(std::move(after));
            }
        }
    if (!allowed.empty()) {
        positions_ = std::move(allowed);
        return;
    }
    std::string walked;
    for (const auto* s : asked)
        walked += (walked.empty() ? "" : ", ") + std::string(network_word(s->network)) + " (" + std::string(readiness(*s)) + ")";
    const std::string outcome = r.shown_by ? "showed " + std::string(network_word(*r.shown_by)) : "showed nothing";
    const std::string from = positions_.begin()->empty() ? "with no game-end caller placed"
                                                         : "from position " + positions_text(positions_);
    fail("GameEnd request " + std::to_string(r.id) + " asked " + (walked.empty() ? "no network" : walked) + " and " + outcome
        + "; with the remote order " + slots_text(order_.slots, order_.promotion) + " a walk " + from
        + " is not that walk");
    positions_.clear();
}

}
