/*
 * Keeps two states of the game's sound side by side: the one the ad events call for and the one
 * the game reported setting. Audio events update the second, AppLovin and Chartboost events the
 * first, depending on which receiving components are placed at that moment. The two are compared
 * once a frame, and the event behind each wanted value is kept as text so that a failure can name
 * its cause.
 */
#include <pitstop/simulation/AudioModel.h>

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/simulation/Simulation.h>

#include <cctype>

namespace pitstop {

namespace {

// A decimal number as the reward text's amount must be: digits, an optional sign and one optional point.
bool decimal(std::string_view text)
{
    // Only one sign is taken off, so "+-5" fails in the loop below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    bool digits = false, point = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // Text without a digit is refused, which rules out an empty string, "-" and "."; "5." and ".5"
    // both pass.
    return digits;
}

bool has_arg(const TraceEvent& e, std::string_view name)
{
    // Looks for the key alone, so an argument recorded with an empty value still counts as
    // present.
    for (const auto& [key, value] : e.args)
        if (key == name)
            return true;
    return false;
}

// What hears AppLovin's texts: the object holding the AppLovin component, and whether the listener sits on it.
struct Receivers {
    bool lovin = false;
    bool listener = false;
};

Receivers applovin_receivers(const Engine& engine)
{
    Receivers found;
    engine.visit_placed([&](GameObject& o) {
        // Gathered per object first, because the listener counts only beside the AppLovin
        // component. With the two on separate objects the result is lovin true and listener false.
        bool lovin = false, listener = false;
        for (auto& c : o.components()) {
            if (c->removed())
                continue;
            lovin = lovin || c->type_name() == "Lovin_GT";
            listener = listener || c->type_name() == "AppLovinAdEventListener";
        }
        found.lovin = found.lovin || lovin;
        found.listener = found.listener || (lovin && listener);
    });
    return found;
}

bool chartboost_listening(const Engine& engine)
{
    bool found = false;
    engine.visit_placed([&](GameObject& o) {
        // Unlike the AppLovin lookup, this also asks that the component be active and enabled.
        for (auto& c : o.components())
            found = found || (!c->removed() && c->type_name() == "ChartBoostListeners" && c->active_and_enabled());
    });
    return found;
}

std::string what(const TraceEvent& e)
{
    std::string s = std::string(network_word(e.network.value_or(AdNetwork::GameServices))) + " " + e.name;
    if (auto format = trace_arg(e, "format"); !format.empty())
        s += " (" + format + ")";
    if (e.request)
        s += " of request " + std::to_string(e.request);
    return s + " at " + format_number(e.at.real_time) + " s";
}

}

void AudioModel::start_run()
{
    // Both states are reset together, so a new run starts in agreement even if the last one ended
    // muted or paused.
    want_ = set_ = Sound {};
    why_muted_ = why_paused_ = "the app's start";
}

void AudioModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run && (e.name == "app start" || e.name == "restart"))
        return start_run();
    if (e.kind == TraceKind::Audio) {
        // Only the exact text "0" counts as muted; a lowered but nonzero volume counts as on.
        if (e.name == "volume")
            set_.muted = trace_arg(e, "volume") == "0";
        else if (e.name == "audio pause")
            set_.paused = trace_arg(e, "paused") == "true";
        return;
    }
    if (e.kind != TraceKind::Sdk || !e.network)
        return;
    if (*e.network == AdNetwork::AppLovin)
        applovin(sim, e);
    else if (*e.network == AdNetwork::Chartboost)
        chartboost(sim, e);
}

void AudioModel::applovin(Simulation& sim, const TraceEvent& e)
{
    const bool shown = e.name == "opened" || e.name == "video began";
    const bool hidden = e.name == "closed" || e.name == "video stopped";
    const bool reward = e.name == "reward" && decimal(trace_arg(e, "amount")) && has_arg(e, "amount");
    if (!shown && !hidden && !reward)
        return;
    const auto receivers = applovin_receivers(sim.engine());
    if (receivers.lovin) {
        // A hidden ad and a reward both leave shown false, so this one assignment mutes and
        // restores.
        want_.muted = shown;
        why_muted_ = what(e);
    }
    // A reward with an amount but no currency restores the volume above and leaves the pause as it
    // was.
    if (receivers.listener && (!reward || has_arg(e, "currency"))) {
        want_.paused = shown;
        why_paused_ = what(e);
    }
}

void AudioModel::chartboost(Simulation& sim, const TraceEvent& e)
{
    if (trace_arg(e, "format") != "interstitial" || (e.name != "opened" && e.name != "closed"))
        return;
    if (!chartboost_listening(sim.engine()))
        return;
    want_.paused = e.name == "opened";
    why_paused_ = what(e);
}

void AudioModel::on_frame(Simulation&)
{
    // Compared at the frame rather than at the event, since the ad's event and the game's reaction
    // are recorded separately. The volume is checked first, and a wrong pause is reported only
    // when the volume agrees.
    if (set_.muted != want_.muted)
        fail(std::string("the game's volume is ") + (set_.muted ? "0" : "1") + "; after " + why_muted_ + " it is "
            + (want_.muted ? "0" : "1"));
    else if (set_.paused != want_.paused)
        fail(std::string("the game's audio is ") + (set_.paused ? "paused" : "playing") + "; after " + why_paused_
            + " it is " + (want_.paused ? "paused" : "playing"));
}

}
