#include <pitstop/simulation/NetworkIdsModel.h>

#include <pitstop/base/PrintableText.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <cctype>

namespace pitstop {

namespace {

constexpr std::string_view admob_test_app_id = "ca-app-pub-3940256099942544~5224354917";

// Per format: where the dispatcher's unit is stored, AdMob's test unit standing in for it, and the
// configuration component's setting (none: the placement system has no rewarded video).
struct UnitRule {
    std::string_view format, stored_key, test_unit, configured_field;
};
constexpr UnitRule unit_rules[] = {
    { "banner", "AdmobBannerAdIds", "ca-app-pub-3940256099942544/6300978111", "adMobBanner" },
    { "interstitial", "AdmobInsterstitialAdIds", "ca-app-pub-3940256099942544/1033173712", "adMobInterstitial" },
    { "rewarded", "AdmobRewardedAdIds", "ca-app-pub-3940256099942544/5224354917", "" },
};

bool seven_digits(std::string_view id)
{
    return id.size() == 7 && std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<std::string> text_setting(const SceneSettings& settings, std::string_view field)
{
    auto value = settings.get(field);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// A stored id that is not UTF-8 (written by an older build) is never handed to an SDK: the default stands in.
std::optional<std::string> stored_text(const PrefStore& store, std::string_view key)
{
    auto value = store.get(key);
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text && is_valid_utf8(*text) ? std::optional<std::string>(*text) : std::nullopt;
}

// The game ids of the dispatcher's Unity adapters placed now (one the stored id replaced included).
std::vector<std::string> adapter_game_ids(const Engine& engine)
{
    std::vector<std::string> ids;
    engine.visit_placed([&](GameObject& o) {
        for (auto& c : o.components())
            if (!c->removed() && c->type_name() == "UnityAds")
                if (const auto* info = c->type().field("androidGameId"))
                    if (auto value = info->get(*c); value.is_string())
                        ids.push_back(value.get<std::string>());
    });
    return ids;
}

template <typename Ids>
std::string quoted_list(const Ids& ids)
{
    std::string s;
    for (const auto& id : ids)
        s += (s.empty() ? "\"" : " or \"") + id + "\"";
    return s;
}

}

void NetworkIdsModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run && (e.name == "app start" || e.name == "restart")) {
        units_.clear();
        placement_adapter_ = configured_in_run_ = false;
    }
    if (e.kind == TraceKind::Run && e.name == "scene load") {
        configured_.look(sim.engine());
        for (auto& id : adapter_game_ids(sim.engine()))
            adapter_ids_.insert(std::move(id));
        look_at_placement(sim.engine());
    }
    if (e.kind == TraceKind::Setup && e.name == "orders applied")
        apply_stored_units(sim.prefs());
    if (e.kind == TraceKind::Setup && e.network == AdNetwork::AdMob && e.name == "ad unit")
        judge_ad_unit(e);
    if (e.kind != TraceKind::Setup || !e.network || (e.name != "initialised" && e.name != "ids"))
        return;
    configured_.look(sim.engine());
    auto& store = sim.prefs();
    switch (*e.network) {
    case AdNetwork::AppLovin:
        if (auto key = text_setting(configured_, "applovinSdkKey"))
            expect(e, "sdk key", { *key }, "the configured SDK key");
        return;
    case AdNetwork::Chartboost:
        if (auto id = text_setting(configured_, "chartboostId"))
            expect(e, "app id", { *id }, "the configured app id");
        if (auto signature = text_setting(configured_, "chartboostSignature"))
            expect(e, "app signature", { *signature }, "the configured signature");
        return;
    case AdNetwork::AdMob: {
        std::vector<std::string> allowed { stored_text(store, "AdmobAppIds").value_or(std::string(admob_test_app_id)) };
        if (auto id = text_setting(configured_, "adAppId"))
            allowed.push_back(*id);
        expect(e, "app id", allowed, "the configured or the stored app id (the test one when none is stored)");
        return;
    }
    case AdNetwork::Unity: {
        const auto stored = stored_text(store, "UnityAdIds");
        auto id = trace_arg(e, "game id");
        auto configured = text_setting(configured_, "unityAdsId");
        // A further adapter of the dispatcher's, set up by hand, sets the SDK up with its own scene's game id.
        for (auto& own : adapter_game_ids(sim.engine()))
            adapter_ids_.insert(std::move(own));
        if ((stored && id == *stored) || (!stored && seven_digits(id)) || (configured && id == *configured)
            || adapter_ids_.contains(id))
            return;
        std::vector<std::string> allowed;
        if (configured)
            allowed.push_back(*configured);
        allowed.insert(allowed.end(), adapter_ids_.begin(), adapter_ids_.end());
        if (stored)
            allowed.push_back(*stored);
        fail("unity was set up with game id \"" + id + "\"; the rules give "
            + (allowed.empty() ? std::string() : quoted_list(allowed) + (stored ? "" : " or "))
            + (stored ? "" : "a default of seven digits (nothing is stored)"));
        return;
    }
    case AdNetwork::GameServices:
        return;
    }
}

// A scene's configuration components are created as it loads; the units they hand over are the placement
// system's from then on. Looking only at scene loads keeps a unit made before one in the same frame judged
// by what was configured when it was made.
void NetworkIdsModel::look_at_placement(const Engine& engine)
{
    engine.visit_placed([&](GameObject& o) {
        for (auto& c : o.components()) {
            if (c->removed())
                continue;
            placement_adapter_ = placement_adapter_ || c->type_name() == "AdMob_GT";
            if (c->type_name() != "AdsIds_GT")
                continue;
            configured_in_run_ = true;
            for (const auto& rule : unit_rules)
                if (const auto* info = rule.configured_field.empty() ? nullptr : c->type().field(rule.configured_field))
                    if (auto value = info->get(*c); value.is_string())
                        units_[std::string(rule.format)].insert(value.get<std::string>());
        }
    });
}

// The dispatcher hands its adapter the stored units once per app run, as it applies its settings.
void NetworkIdsModel::apply_stored_units(const PrefStore& store)
{
    for (const auto& rule : unit_rules)
        units_[std::string(rule.format)].insert(stored_text(store, rule.stored_key).value_or(std::string(rule.test_unit)));
}

void NetworkIdsModel::judge_ad_unit(const TraceEvent& e)
{
    const auto format = trace_arg(e, "format");
    const auto unit = trace_arg(e, "unit id");
    const auto* rule
        = std::find_if(std::begin(unit_rules), std::end(unit_rules), [&](const auto& r) { return r.format == format; });
    const bool placement_format = rule != std::end(unit_rules) && !rule->configured_field.empty();
    std::set<std::string> allowed;
    if (auto known = units_.find(format); known != units_.end())
        allowed = known->second;
    // An AdMob_GT that starts before any configuration component was created makes its ads with the empty
    // units its class begins with.
    if (placement_format && placement_adapter_ && !configured_in_run_)
        allowed.insert("");
    if (allowed.contains(unit))
        return;
    fail("admob was given " + format + " unit \"" + unit + "\"; the rules give "
        + (allowed.empty() ? std::string("none in this app run") : quoted_list(allowed))
        + (placement_format ? " (the configuration's unit or the one" : " (the unit")
        + " the dispatcher applied from the store, AdMob's test unit when none is stored)");
}

void NetworkIdsModel::expect(const TraceEvent& e, std::string_view arg, const std::vector<std::string>& allowed,
    std::string rule)
{
    auto id = trace_arg(e, arg);
    if (std::find(allowed.begin(), allowed.end(), id) != allowed.end())
        return;
    fail(std::string(network_word(*e.network)) + " was set up with " + std::string(arg) + " \"" + id + "\"; the rules give "
        + quoted_list(allowed) + " (" + rule + ")");
}

}
