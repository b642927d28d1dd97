/*
 * Builds a JSON snapshot of the simulated ad networks and the game services. networks_json() reads
 * each simulator's settings, counters and current state, and the helpers above it turn these into
 * the shared shapes. Recent events and AdMob's full-screen unit ids come from the trace instead;
 * without a trace the events are empty arrays and those ids empty strings. Nothing is kept between
 * calls, so each call reports the state of that moment.
 */
#include <pitstop/inspector/NetworksView.h>

#include <pitstop/base/Log.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/services/Trace.h>

#include <set>

namespace pitstop {

namespace {

using nlohmann::json;

constexpr std::size_t latest_events = 12;

// Starts from an explicit object so that a network without counters gives {} and not null.
json counters_json(const SimCounters& counters)
{
    json out = json::object();
    for (const auto& [name, value] : counters.all())
        out[name] = value;
    return out;
}

// The behaviour comes from the settings and the state from what the network reports now, so the
// two may differ: "fill" can stand beside "not ready".
json kind(std::string name, std::string behaviour, std::string state)
{
    return { { "kind", std::move(name) }, { "behaviour", std::move(behaviour) }, { "state", std::move(state) } };
}

// The message counts only when the load does not fill. The plain "No fill" is shortened to
// "nofill"; another message is kept, so "Timeout" gives "nofill Timeout".
std::string load_behaviour(const SimLoadOutcome& outcome)
{
    return outcome.fill ? "fill" : outcome.message == "No fill" ? "nofill" : "nofill " + outcome.message;
}

constexpr std::size_t looked_at = 1000;

// The network's latest trace events, newest first.
void apply_events(json& network, AdNetwork which, const Trace* trace)
{
    json events = json::array();
    if (!trace) {
        network["events"] = std::move(events);
        return;
    }
    // Among the newest `looked_at` events only: a network that has been quiet for long shows none rather than
    // costing a walk over the trace's whole window on every refresh.
    const auto& all = trace->events();
    // The size is tested before the subtraction because an unsigned difference would wrap. With
    // 1500 events stop is 500 and indexes 1499 down to 500 are looked at; with 300 it is 0 and all
    // are.
    const std::size_t stop = all.size() > looked_at ? all.size() - looked_at : 0;
    // The index is compared before it is decremented, so the body sees size - 1 first and stop
    // last, and a stop of 0 ends the loop without wrapping into it.
    for (std::size_t i = all.size(); i-- > stop && events.size() < latest_events;) {
        const auto& e = all[i];
        if (e.network != which)
            continue;
        json args = json::object();
        for (const auto& [key, value] : e.args)
            args[key] = value;
        events.push_back({ { "name", e.name }, { "request", e.request }, { "frame", e.at.frame },
            { "time", e.at.real_time }, { "args", std::move(args) } });
    }
    network["events"] = std::move(events);
}

// The latest unit id AdMob was given for a format ("interstitial", "rewarded"), from the trace's set-up events.
std::string admob_unit(const Trace* trace, std::string_view format)
{
    if (!trace)
        return {};
    const auto& all = trace->events();
    // Walks back through all the events held, not just the newest `looked_at`, because a set-up
    // event may be far older than those. The first match is therefore the latest one.
    for (std::size_t i = all.size(); i-- > 0;) {
        const auto& e = all[i];
        if (e.kind != TraceKind::Setup || e.network != AdNetwork::AdMob || e.name != "ad unit")
            continue;
        // Both values are gathered before the format is compared, so the order of the arguments
        // does not matter. They start empty for each event, so nothing carries over from the one
        // before.
        std::string f, unit;
        for (const auto& [key, value] : e.args) {
            if (key == "format")
                f = value;
            else if (key == "unit id")
                unit = value;
        }
        if (f == format)
            return unit;
    }
    return {};
}

// The names a network was set for or asked with (Unity placements, Chartboost locations), joined.
template <class Settings>
std::string names_of(const Settings& set, const SimCounters& counters, std::initializer_list<std::string_view> prefixes)
{
    // The set drops duplicates and sorts: a name both configured and counted, or counted under two
    // prefixes, is listed once.
    std::set<std::string> names;
    for (const auto& [name, value] : set)
        names.insert(name);
    // The name is what follows the prefix: "shown.level_end" gives "level_end" for the prefix
    // "shown.". A counter that is the bare prefix adds nothing.
    for (const auto& [counter, value] : counters.all())
        for (auto prefix : prefixes)
            if (counter.starts_with(prefix) && counter.size() > prefix.size())
                names.insert(counter.substr(prefix.size()));
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

}

json networks_json(SimAds& ads, const Trace* trace)
{
    json networks = json::array();

    auto& admob = ads.sim_admob();
    auto banner = admob.last_banner();
    json a { { "word", "admob" }, { "title", "AdMob" }, { "setUp", admob.initialized() },
        { "ids", { { "app", admob.app_id() }, { "banner", banner ? banner->ad_unit_id : "" },
                     { "interstitial", admob_unit(trace, "interstitial") }, { "rewarded", admob_unit(trace, "rewarded") } } },
        { "latency", admob.settings.latency }, { "showTime", admob.settings.show_time },
        { "counters", counters_json(admob.counters()) } };
    a["kinds"] = json::array();
    // The names pair with pointers, so the outcomes are read in place from the settings. Each name
    // is also the key given to kind_state().
    for (auto [name, outcome] : { std::pair { "banner", &admob.settings.banner },
             std::pair { "interstitial", &admob.settings.interstitial }, std::pair { "rewarded", &admob.settings.rewarded } }) {
        // A copy, so replacing the state below changes the report and not the simulator.
        auto now = admob.kind_state(name);
        if (std::string_view(name) == "banner" && banner && banner->on_screen)
            now.state = "on screen";
        auto entry = kind(name, load_behaviour(*outcome), now.state);
        // The key is left out when there is no reason; a reader must treat it as optional.
        if (!now.reason.empty())
            entry["reason"] = now.reason;
        a["kinds"].push_back(std::move(entry));
    }
    a["reward"] = admob.settings.reward_type + " " + format_number(admob.settings.reward_amount);
    apply_events(a, AdNetwork::AdMob, trace);
    networks.push_back(std::move(a));

    auto& unity = ads.sim_unity();
    json u { { "word", "unity" }, { "title", "Unity Ads" }, { "setUp", unity.initialized() },
        { "ids", { { "game", unity.game_id() }, { "testMode", unity.test_mode() },
                     { "placements", names_of(unity.settings.ready, unity.counters(), { "shown." }) } } },
        { "latency", unity.settings.latency }, { "showTime", unity.settings.show_time },
        { "counters", counters_json(unity.counters()) } };
    u["kinds"] = json::array();
    // Lists configured placements only. One that was merely shown appears among the ids'
    // placements, which also draw on the counters, but has no entry here.
    for (const auto& [placement, ready] : unity.settings.ready)
        u["kinds"].push_back(kind(placement, ready ? "ready" : "unready", unity.is_ready(placement) ? "ready" : "not ready"));
    // Indexed by the enum's numeric value, so the order here must follow the enum's.
    static constexpr const char* results[] = { "failed", "skipped", "finished" };
    u["result"] = results[static_cast<int>(unity.settings.result)];
    apply_events(u, AdNetwork::Unity, trace);
    networks.push_back(std::move(u));

    auto& applovin = ads.sim_applovin();
    json l { { "word", "applovin" }, { "title", "AppLovin" }, { "setUp", applovin.initialized() },
        { "ids", { { "sdkKey", applovin.sdk_key() }, { "receiver", applovin.receiver() } } },
        { "latency", applovin.settings.latency }, { "showTime", applovin.settings.show_time },
        { "counters", counters_json(applovin.counters()) } };
    l["kinds"] = json::array({
        kind("interstitial", applovin.settings.interstitial_fill ? "fill" : "nofill",
            applovin.has_preloaded_interstitial() ? "ready" : "not ready"),
        kind("rewarded", applovin.settings.rewarded_fill ? "fill" : "nofill",
            applovin.is_rewarded_interstitial_ready() ? "ready" : "not ready"),
    });
    apply_events(l, AdNetwork::AppLovin, trace);
    networks.push_back(std::move(l));

    auto& chartboost = ads.sim_chartboost();
    // The game makes no start-up call to Chartboost: its ids are written into the SDK's settings when the game
    // is built (`pitstop chartboost-settings`), so it takes calls from the first frame.
    json c { { "word", "chartboost" }, { "title", "Chartboost" }, { "setUp", true },
        { "note", "set up when the game is built (pitstop chartboost-settings)" },
        { "ids", { { "app", chartboost.app_id() }, { "signature", chartboost.app_signature() },
                     { "locations", names_of(chartboost.settings.fill, chartboost.counters(), { "cache.", "shown." }) } } },
        { "latency", chartboost.settings.latency }, { "showTime", chartboost.settings.show_time },
        { "counters", counters_json(chartboost.counters()) } };
    c["kinds"] = json::array();
    // As with Unity, a location known only from the counters is listed in the ids but gets no
    // kind.
    for (const auto& [location, fill] : chartboost.settings.fill)
        c["kinds"].push_back(
            kind(location, fill ? "fill" : "nofill", chartboost.has_interstitial(location) ? "ready" : "not ready"));
    apply_events(c, AdNetwork::Chartboost, trace);
    networks.push_back(std::move(c));

    auto& games = ads.sim_games();
    // This entry has an empty kinds array and no latency or showTime, unlike the ad networks, so a
    // reader cannot count on those two keys.
    json g { { "word", "games" }, { "title", "Game services" }, { "setUp", games.signed_in() },
        { "ids", { { "leaderboard", games.last_leaderboard() } } }, { "kinds", json::array() },
        { "counters", counters_json(games.counters()) } };
    apply_events(g, AdNetwork::GameServices, trace);
    networks.push_back(std::move(g));

    // Indexed by the single source's enum value, so the order must match that enum and a source
    // added there needs a word here. The words are the same as the entries' "word" fields.
    static constexpr const char* words[] = { "admob", "unity", "applovin", "chartboost" };
    // When no single source is set, the key is still present, with null as its value.
    auto single = ads.single_source();
    return { { "networks", std::move(networks) },
        { "singleSource", single ? json(words[static_cast<int>(*single)]) : json() } };
}

}
