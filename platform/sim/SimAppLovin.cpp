#include <pitstop/platform/sim/SimAppLovin.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimEventQueue.h>

#include <array>
#include <memory>
#include <vector>

namespace pitstop {

void SimAppLovin::initialize()
{
    counters_.add("init");
    initialized_ = true;
}

void SimAppLovin::preload_interstitial()
{
    counters_.add("interstitial.preloads");
    queue_.post(
        settings.latency,
        [this, run = run_, fill = settings.interstitial_fill] {
            if (run != run_)
                return;
            if (fill)
                interstitial_ready_ = true;
            send_now(fill ? "LOADEDINTER" : "LOADFAILED");
        },
        [this] { return initialized_; });
}

void SimAppLovin::load_rewarded_interstitial()
{
    counters_.add("rewarded.loads");
    queue_.post(
        settings.latency,
        [this, run = run_, fill = settings.rewarded_fill] {
            if (run != run_)
                return;
            if (fill)
                rewarded_ready_ = true;
            else
                send_now("LOADFAILED");
        },
        [this] { return initialized_; });
}

void SimAppLovin::show_interstitial()
{
    counters_.add("interstitial.shown");
    if (!has_preloaded_interstitial())
        return;
    interstitial_ready_ = false;
    send_later(0, "DISPLAYEDINTER");
    send_later(settings.show_time, "HIDDENINTER");
}

void SimAppLovin::show_rewarded_interstitial()
{
    counters_.add("rewarded.shown");
    if (!is_rewarded_interstitial_ready())
        return;
    rewarded_ready_ = false;
    send_later(0, "DISPLAYEDINTER");
    send_later(0, "VIDEOBEGAN");
    send_later(settings.show_time, "VIDEOSTOPPED");
    send_later(settings.show_time, "REWARDAPPROVEDINFO|" + settings.reward_amount + "|" + settings.reward_currency);
    send_later(settings.show_time, "HIDDENINTER");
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

void SimAppLovin::send_later(double delay, std::string text)
{
    queue_.post(delay, [this, run = run_, text = std::move(text)] {
        if (run == run_)
            send_now(text);
    });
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
    static constexpr std::array<std::string_view, 7> known { "init", "interstitial.preloads", "interstitial.shown",
        "rewarded.loads", "rewarded.shown", "banner.shown", "banner.hidden" };
    for (auto k : known)
        if (k == name)
            return counters_.get(name);
    return std::nullopt;
}

void SimAppLovin::app_restarted()
{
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
