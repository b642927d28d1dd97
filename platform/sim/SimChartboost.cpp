/*
 * Simulates an ad network that keeps a set of cached locations and reports through subscribable
 * events. Caching and showing queue closures that update the set, record the trace and raise the
 * events, so subscribers are not called from inside the request itself. Each closure compares its
 * captured run_ with the current one, which app_restarted advances. A second path lets a scenario
 * raise an event by name: a table maps the name to a member of ChartboostSdk, and the member's
 * signature decides how the remaining words are read.
 */
#include <pitstop/platform/sim/SimChartboost.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/platform/sim/SimEventQueue.h>

#include <array>
#include <memory>
#include <variant>

namespace pitstop {

void SimChartboost::set_app_id(std::string_view app_id, std::string_view app_signature)
{
    app_id_ = std::string(app_id);
    app_signature_ = std::string(app_signature);
    queue_.record(TraceKind::Setup, AdNetwork::Chartboost, 0, "ids",
        { { "app id", app_id_ }, { "app signature", app_signature_ } });
}

bool SimChartboost::has_interstitial(std::string_view location) const { return cached_.contains(location); }

void SimChartboost::cache_interstitial(std::string_view location)
{
    // Counters are kept per location, so caching "Main" adds to "cache.Main".
    counters_.add("cache." + std::string(location));
    auto it = settings.fill.find(location);
    // A location with no entry in the settings gets no fill. The answer is fixed here, at the
    // request, and later changes to the settings do not reach it.
    const bool fill = it != settings.fill.end() && it->second;
    queue_.post(settings.latency,
        [this, run = run_, fill = fill, where = std::string(location), request = queue_.request_for(AdNetwork::Chartboost),
            held = held_]() mutable {
            if (run != run_)
                return;
            fill = fill && held == held_; // taken back while it loaded
            if (fill) {
                // Inserted before the event is raised, so a subscriber that calls has_interstitial
                // or show_interstitial from its handler finds the ad there.
                cached_.insert(where);
                queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, request, "loaded",
                    { { "format", "interstitial" }, { "location", where } });
                didCacheInterstitial.raise(where);
            } else {
                queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, request, "failed to load",
                    { { "format", "interstitial" }, { "location", where }, { "reason", "NoAdFound" } });
                didFailToLoadInterstitial.raise(where, CBImpressionError::NoAdFound);
            }
        });
}

void SimChartboost::show_interstitial(std::string_view location)
{
    counters_.add("shown." + std::string(location));
    std::string where(location);
    const int request = queue_.request_for(AdNetwork::Chartboost);
    auto it = cached_.find(location);
    if (it == cached_.end()) {
        // The failure is queued too, so the caller has returned from show_interstitial before it
        // hears of it. The game gets the same event as for a failed load; only the trace tells the
        // two apart.
        queue_.post(0, [this, run = run_, where, request] {
            if (run != run_)
                return;
            queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, request, "failed to show",
                { { "format", "interstitial" }, { "location", where }, { "reason", "NoAdFound" } });
            didFailToLoadInterstitial.raise(where, CBImpressionError::NoAdFound);
        });
        return;
    }
    // Taken out at once, so a second show of this location before the next frame goes down the
    // failure path above.
    cached_.erase(it);
    // The close waits on the display decision, which the subscribers make at the next frame.
    auto displayed = std::make_shared<bool>(false);
    queue_.post(0, [this, run = run_, where, displayed, request] {
        if (run != run_)
            return;
        // The subscribers' answer decides: true opens the ad, false leaves *displayed unset, which
        // also silences the close queued below.
        if (shouldDisplayInterstitial.raise(where)) {
            *displayed = true;
            queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, request, "opened",
                { { "format", "interstitial" }, { "location", where } });
            didDisplayInterstitial.raise(where);
        } else {
            queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, request, "failed to show",
                { { "format", "interstitial" }, { "location", where }, { "reason", "declined by the game" } });
            // A declined ad was not used up, so it goes back and can be shown later without
            // caching again.
            cached_.insert(where);
        }
    });
    const int closes = settings.callbacks == SdkCallbacks::CloseTwice ? 2 : 1;
    // Relies on running after the display closure, even when show_time is 0, because that closure
    // sets the flag read here.
    queue_.post(settings.show_time, [this, run = run_, where, displayed, request, closes] {
        for (int i = 0; i < closes; ++i) {
            // Checked on each pass, because a handler raised in the first pass may restart the
            // app, and the second close must then not come.
            if (run != run_ || !*displayed)
                return;
            queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, request, "closed",
                { { "format", "interstitial" }, { "location", where } });
            // One close raises both events, so CloseTwice gives dismiss, close, dismiss, close,
            // with two "closed" records.
            didDismissInterstitial.raise(where);
            didCloseInterstitial.raise(where);
        }
    });
}

namespace {

using Location = ChartboostSdk::Location;
using EventRef = std::variant<ChartboostEvent<void(Location)> ChartboostSdk::*,
    ChartboostEvent<bool(Location)> ChartboostSdk::*, ChartboostEvent<void(Location, CBImpressionError)> ChartboostSdk::*,
    ChartboostEvent<void(Location, CBClickError)> ChartboostSdk::*, ChartboostEvent<void(Location, int)> ChartboostSdk::*,
    ChartboostEvent<void()> ChartboostSdk::*>;

// Ties a scenario word to a pointer to member, so one table serves any ChartboostSdk object. The
// variant's alternative carries the event's signature.
struct NamedEvent {
    std::string_view name;
    EventRef event;
};

// Built on first use and then shared. The size is written out, so a row added without raising 26
// does not compile, and an event with a new signature also needs an alternative in EventRef and a
// handler in SimChartboost::event.
const std::array<NamedEvent, 26>& named_events()
{
    static const std::array<NamedEvent, 26> events { {
        { "didFailToLoadInterstitial", &ChartboostSdk::didFailToLoadInterstitial },
        { "didDismissInterstitial", &ChartboostSdk::didDismissInterstitial },
        { "didCloseInterstitial", &ChartboostSdk::didCloseInterstitial },
        { "didClickInterstitial", &ChartboostSdk::didClickInterstitial },
        { "didCacheInterstitial", &ChartboostSdk::didCacheInterstitial },
        { "shouldDisplayInterstitial", &ChartboostSdk::shouldDisplayInterstitial },
        { "didDisplayInterstitial", &ChartboostSdk::didDisplayInterstitial },
        { "didFailToLoadMoreApps", &ChartboostSdk::didFailToLoadMoreApps },
        { "didDismissMoreApps", &ChartboostSdk::didDismissMoreApps },
        { "didCloseMoreApps", &ChartboostSdk::didCloseMoreApps },
        { "didClickMoreApps", &ChartboostSdk::didClickMoreApps },
        { "didCacheMoreApps", &ChartboostSdk::didCacheMoreApps },
        { "shouldDisplayMoreApps", &ChartboostSdk::shouldDisplayMoreApps },
        { "didDisplayMoreApps", &ChartboostSdk::didDisplayMoreApps },
        { "didFailToRecordClick", &ChartboostSdk::didFailToRecordClick },
        { "didFailToLoadRewardedVideo", &ChartboostSdk::didFailToLoadRewardedVideo },
        { "didDismissRewardedVideo", &ChartboostSdk::didDismissRewardedVideo },
        { "didCloseRewardedVideo", &ChartboostSdk::didCloseRewardedVideo },
        { "didClickRewardedVideo", &ChartboostSdk::didClickRewardedVideo },
        { "didCacheRewardedVideo", &ChartboostSdk::didCacheRewardedVideo },
        { "shouldDisplayRewardedVideo", &ChartboostSdk::shouldDisplayRewardedVideo },
        { "didCompleteRewardedVideo", &ChartboostSdk::didCompleteRewardedVideo },
        { "didDisplayRewardedVideo", &ChartboostSdk::didDisplayRewardedVideo },
        { "didCacheInPlay", &ChartboostSdk::didCacheInPlay },
        { "didFailToLoadInPlay", &ChartboostSdk::didFailToLoadInPlay },
        { "didPauseClickForConfirmation", &ChartboostSdk::didPauseClickForConfirmation },
    } };
    return events;
}

// Merges several lambdas into one object with all their call operators, as std::visit needs; an
// alternative left without a matching lambda is a compile error.
template<class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Builds texts such as "chartboost event didCacheInterstitial takes LOCATION".
Error arguments_error(std::string_view event, std::string_view expected)
{
    return Error { "chartboost event " + std::string(event) + " takes " + std::string(expected) };
}

}

// Checks the words and, when target is not null, raises the event on it. Checking and raising
// share this one path, so words accepted when the scenario is read are judged by the same rules
// when it runs.
Result<void> SimChartboost::event(ChartboostSdk* target, std::span<const std::string> words)
{
    if (words.empty())
        return Error { "chartboost event: missing event name" };
    const NamedEvent* found = nullptr;
    for (const auto& e : named_events())
        if (e.name == words[0])
            found = &e;
    if (!found)
        return Error { "unknown chartboost event: " + words[0] };
    auto args = words.subspan(1);
    const std::string_view name = found->name;
    return std::visit(
        Overloaded {
            [&](ChartboostEvent<void(Location)> ChartboostSdk::*m) -> Result<void> {
                if (args.size() != 1)
                    return arguments_error(name, "LOCATION");
                if (target)
                    (target->*m).raise(args[0]);
                return {};
            },
            [&](ChartboostEvent<bool(Location)> ChartboostSdk::*m) -> Result<void> {
                if (args.size() != 1)
                    return arguments_error(name, "LOCATION");
                // The subscribers' answer is discarded: raising shouldDisplayInterstitial from a
                // scenario asks the question but neither opens an ad nor touches the cache.
                if (target)
                    (void)(target->*m).raise(args[0]);
                return {};
            },
            [&](ChartboostEvent<void(Location, CBImpressionError)> ChartboostSdk::*m) -> Result<void> {
                CBImpressionError error {};
                // The count is tested first, so args[1] is not read when it is missing.
                // from_string fills error only for use after this test has passed.
                if (args.size() != 2 || !from_string(args[1], error))
                    return arguments_error(name, "LOCATION and an impression error's name (such as NoAdFound)");
                if (target)
                    (target->*m).raise(args[0], error);
                return {};
            },
            [&](ChartboostEvent<void(Location, CBClickError)> ChartboostSdk::*m) -> Result<void> {
                CBClickError error {};
                if (args.size() != 2 || !from_string(args[1], error))
                    return arguments_error(name, "LOCATION and a click error's name (such as UriInvalid)");
                if (target)
                    (target->*m).raise(args[0], error);
                return {};
            },
            [&](ChartboostEvent<void(Location, int)> ChartboostSdk::*m) -> Result<void> {
                // An amount beyond an int is refused, not handed over as 0.
                auto reward = args.size() == 2 ? parse_whole<int>(args[1]) : Result<int>(Error { "no amount" });
                // Covers a wrong number of words as well as an unreadable amount; the inner "no
                // amount" text is replaced by this message. "3000000000", for example, does not
                // fit a 32-bit int and is refused.
                if (!reward)
                    return arguments_error(name, "LOCATION and a whole reward amount");
                if (target)
                    (target->*m).raise(args[0], *reward);
                return {};
            },
            [&](ChartboostEvent<void()> ChartboostSdk::*m) -> Result<void> {
                if (!args.empty())
                    return arguments_error(name, "no arguments");
                if (target)
                    (target->*m).raise();
                return {};
            },
        },
        found->event);
}

Result<void> SimChartboost::check_event(std::span<const std::string> words)
{
    return event(nullptr, words);
}

// Checks everything before acting, so a malformed call leaves no trace record and reaches no
// subscriber. The set of cached locations is not changed: a raised didCacheInterstitial does not
// make has_interstitial true.
Result<void> SimChartboost::raise_event(std::span<const std::string> words)
{
    if (auto checked = check_event(words); !checked)
        return checked;
    // An interstitial put on screen or taken off by the scenario is recorded as the SDK's own would be.
    if (words.size() == 2 && (words[0] == "didDisplayInterstitial" || words[0] == "didDismissInterstitial"
            || words[0] == "didCloseInterstitial"))
        queue_.record(TraceKind::Sdk, AdNetwork::Chartboost, 0, words[0] == "didDisplayInterstitial" ? "opened" : "closed",
            { { "format", "interstitial" }, { "location", words[1] } });
    return event(this, words);
}

std::optional<long long> SimChartboost::counter(std::string_view name) const
{
    // Both prefixes are six characters long, so "cache." with no location gives nullopt while
    // "cache.Main" is looked up. Locations are free text, so one that was never used is not
    // reported as unknown.
    if ((name.starts_with("cache.") && name.size() > 6) || (name.starts_with("shown.") && name.size() > 6))
        return counters_.get(name);
    return std::nullopt;
}

void SimChartboost::take_back()
{
    // Emptying the set does not reach loads still queued; the changed count makes those end in
    // NoAdFound.
    ++held_;
    cached_.clear();
}

void SimChartboost::app_restarted()
{
    // Closures from the old run now return without raising anything, and the subscriptions go with
    // it. Settings, counters and the app ids stay.
    ++run_;
    cached_.clear();
    clear_subscriptions();
}

}
