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
std::optional<std::string> stored_text(PrefStore& store, std::string_view key)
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

std::string quoted_list(const std::vector<std::string>& ids)
{
    std::string s;
    for (const auto& id : ids)
        s += (s.empty() ? "\"" : " or \"") + id + "\"";
    return s;
}

}

void NetworkIdsModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run && e.name == "scene load") {
        configured_.look(sim.engine());
        for (auto& id : adapter_game_ids(sim.engine()))
            adapter_ids_.insert(std::move(id));
    }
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
