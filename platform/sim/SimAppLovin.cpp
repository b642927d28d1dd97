/*
 * Simulates an ad network that reports by text: loads and successful shows queue closures that
 * later record a trace event and pass texts to send_now, which looks up the receiver object at
 * that moment. A filled load sets a ready flag, the matching show uses it up, and a show without
 * one leaves just a count and a trace record. Queued closures carry the run_ they were made in and
 * do nothing once app_restarted has moved it on. Texts are dropped unless both an engine and a
 * receiver name are set.
 */
#include <pitstop/platform/sim/SimAppLovin.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimEventQueue.h>

#include <array>
#include <memory>
#include <vector>

namespace pitstop {

namespace {
// Cuts at each bar and keeps empty fields, so the result has at least one entry:
// "REWARDAPPROVEDINFO|10|coins" gives three, and "A|" gives "A" and "".
std::vector<std::string> split_fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        auto bar = text.find('|', from);
        // On the last field bar is npos; the count is then larger than what remains, and substr
        // stops at the end of the text.
        fields.push_back(text.substr(from, bar - from));
        if (bar == std::string::npos)
            return fields;
        from = bar + 1;
    }
}
}

void SimAppLovin::initialize()
{
    counters_.add("init");
    initialized_ = true;
    queue_.record(TraceKind::Setup, AdNetwork::AppLovin, 0, "initialised", { { "sdk key", sdk_key_ } });
}

void SimAppLovin::preload_interstitial()
{
    counters_.add("interstitial.preloads");
    // The fill, the request number and held_ are captured now, so a setting changed while the load
    // is under way affects later preloads but not this one. The last argument holds the load back
    // until initialize has run.
    queue_.post(
        settings.latency,
        [this, run = run_, fill = settings.interstitial_fill, request = queue_.request_for(AdNetwork::AppLovin), held = held_]() mutable {
            if (run != run_)
                return;
            fill = fill && held == held_; // taken back while it loaded
            record_load(request, "interstitial", fill);
            if (fill)
                interstitial_ready_ = true;
            // Sent after the flag is set, so a receiver that asks has_preloaded_interstitial while
            // handling "LOADEDINTER" already gets true.
            send_now(fill ? "LOADEDINTER" : "LOADFAILED");
        },
        [this] { return initialized_; });
}

void SimAppLovin::load_rewarded_interstitial()
{
    counters_.add("rewarded.loads");
    queue_.post(
        settings.latency,
        [this, run = run_, fill = settings.rewarded_fill, request = queue_.request_for(AdNetwork::AppLovin), held = held_]() mutable {
            if (run != run_)
                return;
            fill = fill && held == held_; // taken back while it loaded
            record_load(request, "rewarded", fill);
            // A filled rewarded load sends no text; the game learns of it by asking
            // is_rewarded_interstitial_ready.
            if (fill)
                rewarded_ready_ = true;
            else
                send_now("LOADFAILED");
        },
        [this] { return initialized_; });
}

void SimAppLovin::show_interstitial()
{
    // Counts calls, so a show that fails below is included.
    counters_.add("interstitial.shown");
    const Shown shown { queue_.request_for(AdNetwork::AppLovin), "interstitial" };
    if (!has_preloaded_interstitial()) {
        record_failed_show(shown);
        return;
    }
    // Cleared at the call and not at the display, so a second show before another filled preload
    // fails.
    interstitial_ready_ = false;
    send_later(0, "DISPLAYEDINTER", shown, "opened");
    send_later(settings.show_time, "HIDDENINTER", shown, "closed");
    if (settings.callbacks == SdkCallbacks::CloseTwice)
        send_later(settings.show_time, "HIDDENINTER", shown, "closed");
}

// With a show_time of 30, the opening and "VIDEOBEGAN" are posted at 0 and "VIDEOSTOPPED", the
// reward and the hide at 30; with RewardAfterClose the reward moves to 30.5.
void SimAppLovin::show_rewarded_interstitial()
{
    counters_.add("rewarded.shown");
    const Shown shown { queue_.request_for(AdNetwork::AppLovin), "rewarded" };
    if (!is_rewarded_interstitial_ready()) {
        record_failed_show(shown);
        return;
    }
    rewarded_ready_ = false;
    send_later(0, "DISPLAYEDINTER", shown, "opened");
    send_later(0, "VIDEOBEGAN", shown, "video began");
    send_later(settings.show_time, "VIDEOSTOPPED", shown, "video stopped");
    // A late approval comes once the ad has gone, at a later frame.
    const bool late = settings.callbacks == SdkCallbacks::RewardAfterClose;
    if (!late)
        send_reward(shown);
    send_later(settings.show_time, "HIDDENINTER", shown, "closed");
    if (settings.callbacks == SdkCallbacks::CloseTwice)
        send_later(settings.show_time, "HIDDENINTER", shown, "closed");
    if (late)
        send_reward(shown, 0.5);
}

// Amount and currency are read when the ad is shown, so changing them during the show does not
// alter its reward. The defaults give "REWARDAPPROVEDINFO|10|coins".
void SimAppLovin::send_reward(const Shown& shown, double after)
{
    send_later(settings.show_time + after, "REWARDAPPROVEDINFO|" + settings.reward_amount + "|" + settings.reward_currency,
        shown, "reward", { { "amount", settings.reward_amount }, { "currency", settings.reward_currency } });
}

void SimAppLovin::show_banner(float x, float y)
{
    counters_.add("banner.shown");
    banner_on_screen_ = true;
    banner_x_ = x;
    banner_y_ = y;
}

void SimAppLovin::hide_banner()
{
    counters_.add("banner.hidden");
    banner_on_screen_ = false;
}

// The closure keeps event and shown.format as bare pointers, so callers must pass string literals
// or text that outlives the delay. It moves args out when it runs and is therefore good for one
// call.
void SimAppLovin::send_later(double delay, std::string text, Shown shown, const char* event,
    std::vector<std::pair<std::string, std::string>> args)
{
    queue_.post(delay, [this, run = run_, text = std::move(text), shown, event, args = std::move(args)]() mutable {
        if (run != run_)
            return;
        if (event) {
            args.insert(args.begin(), { "format", shown.format });
            queue_.record(TraceKind::Sdk, AdNetwork::AppLovin, shown.request, event, std::move(args));
        }
        send_now(text);
    });
}

void SimAppLovin::record_load(int request, const char* format, bool fill)
{
    if (fill)
        queue_.record(TraceKind::Sdk, AdNetwork::AppLovin, request, "loaded", { { "format", format } });
    else
        queue_.record(TraceKind::Sdk, AdNetwork::AppLovin, request, "failed to load",
            { { "format", format }, { "reason", "LOADFAILED" } });
}

void SimAppLovin::record_failed_show(const Shown& shown)
{
    queue_.record(TraceKind::Sdk, AdNetwork::AppLovin, shown.request, "failed to show",
        { { "format", shown.format }, { "reason", "not loaded" } });
}

// Raised texts leave the ready flags alone: "LOADEDINTER" sent this way reaches the game but makes
// no ad available.
void SimAppLovin::send_raised(const std::string& text)
{
    // Without a receiver object nobody would hear the text, so nothing is recorded; send_now then
    // drops it.
    if (!engine_ || receiver_.empty() || !engine_->find(receiver_))
        return send_now(text);
    // An approval the SDK sends on its own (late, or twice) to a listener is still the network approving a
    // reward; the texts that put an ad on screen or take it off are recorded as the SDK's own would be.
    if (text.starts_with("REWARDAPPROVEDINFO")) {
        std::vector<std::pair<std::string, std::string>> args { { "format", "rewarded" } };
        const auto fields = split_fields(text);
        // Missing parts are left out of the record: "REWARDAPPROVEDINFO|25" records an amount of
        // 25 and no currency.
        if (fields.size() > 1)
            args.emplace_back("amount", fields[1]);
        if (fields.size() > 2)
            args.emplace_back("currency", fields[2]);
        queue_.record(TraceKind::Sdk, AdNetwork::AppLovin, 0, "reward", std::move(args));
    } else if (const char* event = text == "DISPLAYEDINTER" ? "opened"
                   : text == "HIDDENINTER"                ? "closed"
                   : text == "VIDEOBEGAN"                 ? "video began"
                   : text == "VIDEOSTOPPED"               ? "video stopped"
                                                          : nullptr) {
        // The text does not name its format. Only the rewarded show sends the VIDEO texts here, so
        // they mark a rewarded ad; the other two are recorded as interstitial.
        const char* format = text.starts_with("VIDEO") ? "rewarded" : "interstitial";
        queue_.record(TraceKind::Sdk, AdNetwork::AppLovin, 0, event, { { "format", format } });
    }
    send_now(text);
}

void SimAppLovin::send_now(const std::string& text)
{
    if (!engine_ || receiver_.empty())
        return;
    GameObject* receiver = engine_->find(receiver_);
    if (!receiver || receiver->removed())
        return;
    // A receiver may add or remove components while it handles the event.
    std::vector<std::shared_ptr<Component>> components = receiver->components();
    for (auto& c : components) {
        // An earlier component's handler may have removed this one; the copied pointer keeps it
        // alive but it must not get the event.
        if (c->removed())
            continue;
        const OperationInfo* op = c->type().operation("onAppLovinEventReceived");
        if (!op)
            continue;
        engine_->guarded(*c, "onAppLovinEventReceived", [&] { op->call(*c, Json(text)); });
    }
}

std::optional<long long> SimAppLovin::counter(std::string_view name) const
{
    // A new counter needs its name here as well as its add call, or asking for it gives nullopt as
    // for a misspelt name.
    static constexpr std::array<std::string_view, 7> known { "init", "interstitial.preloads", "interstitial.shown",
        "rewarded.loads", "rewarded.shown", "banner.shown", "banner.hidden" };
    for (auto k : known)
        if (k == name)
            return counters_.get(name);
    return std::nullopt;
}

void SimAppLovin::take_back()
{
    // A load asked for at 0 finds 1 when it completes, so it counts as no fill and still sends
    // "LOADFAILED". Shows under way do not compare held_ and run to their end.
    ++held_;
    interstitial_ready_ = false;
    rewarded_ready_ = false;
}

void SimAppLovin::app_restarted()
{
    // Disowns every closure still queued from the old run. Settings and counters_ are left as they
    // are, and the game must call initialize again before loads complete.
    ++run_;
    engine_ = nullptr;
    initialized_ = false;
    sdk_key_.clear();
    receiver_.clear();
    interstitial_ready_ = false;
    rewarded_ready_ = false;
    banner_on_screen_ = false;
}

}
