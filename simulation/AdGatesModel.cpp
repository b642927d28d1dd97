#include <pitstop/simulation/AdGatesModel.h>

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/simulation/LedgerPrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <array>

namespace pitstop {

namespace {

constexpr const char* ads_show_key = "AdsShow";
// How long a flow may still run after it was started again: its delayed check, the probe's longest wait and
// a frame to spare.
constexpr double unsettled_seconds = 0.3 + 1.0 + 0.5;

bool stored_show(const PrefStore& store) { return store.get_int(ads_show_key, 0) >= 1; }

// The engine's run-wide `adsCount`; nullopt when no type holds it.
std::optional<std::int64_t> engine_count(Engine& engine)
{
    const auto* type = engine.registry().find("AdsIds_GT");
    const auto* field = type ? type->static_field("adsCount") : nullptr;
    if (!field)
        return std::nullopt;
    auto value = field->get(engine);
    return value.is_number_integer() ? std::optional<std::int64_t>(value.get<std::int64_t>()) : std::nullopt;
}

// Whether a placement caller is placed at all: requests of its labels made otherwise follow no flow.
bool callers_placed(Engine& engine)
{
    bool placed = false;
    engine.visit_placed([&](GameObject& o) {
        for (auto& c : o.components())
            placed = placed || (!c->removed() && c->type_name() == "AdsCallerGT");
    });
    return placed;
}

std::string flag_text(bool show) { return show ? "\"AdsShow\" set" : "\"AdsShow\" not set"; }

}

void AdGatesModel::learn(Simulation& sim)
{
    ads_show_ = stored_show(sim.prefs());
    count_ = engine_count(sim.engine());
    refused_seen_ = sim.ledger().refused();
    read_at_start_ = false;
}

void AdGatesModel::on_rebase(Simulation& sim) { learn(sim); }

void AdGatesModel::on_event(Simulation& sim, const TraceEvent& e)
{
    calls_.on_event(e);
    if (e.kind != TraceKind::Run || (e.name != "app start" && e.name != "restart"))
        return;
    count_ = 0;
    settled_after_ = -1; // every flow of the last run ended with it
    if (read_at_start_ || !ads_show_) {
        ads_show_ = stored_show(sim.prefs());
        read_at_start_ = false;
    }
}

void AdGatesModel::on_request(Simulation& sim, const AdRequest& r)
{
    static constexpr std::array<std::string_view, 4> placements { "MainMenu", "Selection", "Pause", "GameEnd" };
    if (r.system != AdSystem::Placement || std::find(placements.begin(), placements.end(), r.label) == placements.end()
        || calls_.made(r.start) || !callers_placed(sim.engine()))
        return;
    if (r.why_none == "shown again") {
        // The first flow goes on, and may reach the rules unrecorded (its answer may even end the new
        // request): what the rules leave behind is learnt again once it must have ended.
        count_.reset();
        ads_show_.reset();
        settled_after_ = std::max(settled_after_, r.end.real_time + unsettled_seconds);
        return;
    }
    if (!reached_placement_rules(r))
        return;
    if (!count_ && r.end.real_time > settled_after_) {
        learn(sim);
        return;
    }
    const bool went_on = r.shown_by || r.why_none != "held back";
    const std::string what = r.label + " request " + std::to_string(r.id);
    if (ads_show_ && count_) {
        const bool show = *ads_show_;
        const auto count = *count_;
        const bool open = r.label == "MainMenu" ? show && count >= 1
            : r.label == "GameEnd"              ? count >= 1 || show
                                                : show;
        if (open != went_on)
            return fail(what + (went_on ? " went on to the networks" : " was held back") + " with " + flag_text(show)
                + " and adsCount " + std::to_string(count) + "; the rules " + (open ? "let it go on" : "hold it back"));
        if (r.label == "MainMenu" && show && count == 0)
            count_ = 1;
        else if (r.label == "Selection" && show)
            count_ = count + 1;
        else if (r.label == "GameEnd")
            count_ = count + 1;
    } else if (r.label == "GameEnd" && count_) {
        count_ = *count_ + 1;
    }
    if (r.label == "GameEnd") {
        const bool refused = sim.ledger().refused() != refused_seen_;
        refused_seen_ = sim.ledger().refused();
        ads_show_ = true;
        if (!stored_show(sim.prefs())) {
            if (!refused)
                return fail(what + " reached the game end's rules and \"AdsShow\" is not stored as 1 after it");
            ads_show_ = false; // refused: the store holds what the game reads next
        }
        if (refused)
            read_at_start_ = true; // a value the store held in memory only is gone with the run
    }
    if (count_) {
        if (auto held = engine_count(sim.engine()); held && *held != *count_)
            fail("adsCount is " + std::to_string(*held) + " after " + what + "; the rules make it " + std::to_string(*count_));
        count_ = engine_count(sim.engine());
    }
}

}
