/*
 * Connects the Chartboost SDK's events to this component for as long as it is enabled. Enabling
 * subscribes one handler per event, with the component itself as the subscription key, and
 * disabling drops them all by that key. Notifications and questions are wrapped differently,
 * because a question has to return an answer even after the component is gone. The handlers keep
 * no state of their own: they write to the log, and the interstitial ones also switch the engine's
 * audio pause.
 */
#include <pitstop/ads/placement/ChartBoostListeners.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

using L = const std::string&;

// Pairs with on_disable: each subscription made here carries `this` as its key, which is what lets
// a single call there remove them all. A new event needs a line here and a handler, but nothing in
// on_disable.
void ChartBoostListeners::on_enable()
{
    auto& cb = *services().chartboost;
    // Each handler is bound to this component's life: the SDK outlives an app restart, the component not.
    auto bind = [this](auto member) {
        // The argument pack lets one wrapper serve handlers of different shapes: a location alone,
        // a location with an error or a reward, or no arguments at all.
        return while_alive([this, member](auto&&... args) { return (this->*member)(args...); });
    };
    // A question must still be answered when the component has gone; `while_alive` would answer nothing.
    auto ask = [this](bool (ChartBoostListeners::*member)(L)) {
        // A weak reference does not keep the component alive between events. Locking it at call
        // time does so for the length of the call, and `this` is used only after the lock
        // succeeded and the component proved not to be removed. In the other cases the answer is
        // true, the same as the live handlers give.
        std::weak_ptr<Component> guard = weak_from_this();
        return [this, guard, member](L location) {
            auto self = guard.lock();
            return self && !self->removed() ? (this->*member)(location) : true;
        };
    };
    cb.didFailToLoadInterstitial.subscribe(this, bind(&ChartBoostListeners::didFailToLoadInterstitial));
    cb.didDismissInterstitial.subscribe(this, bind(&ChartBoostListeners::didDismissInterstitial));
    cb.didCloseInterstitial.subscribe(this, bind(&ChartBoostListeners::didCloseInterstitial));
    cb.didClickInterstitial.subscribe(this, bind(&ChartBoostListeners::didClickInterstitial));
    cb.didCacheInterstitial.subscribe(this, bind(&ChartBoostListeners::didCacheInterstitial));
    // The three shouldDisplay events go through `ask` and the others through `bind`; a new event
    // that returns a value belongs with `ask`.
    cb.shouldDisplayInterstitial.subscribe(this, ask(&ChartBoostListeners::shouldDisplayInterstitial));
    cb.didDisplayInterstitial.subscribe(this, bind(&ChartBoostListeners::didDisplayInterstitial));
    cb.didFailToLoadMoreApps.subscribe(this, bind(&ChartBoostListeners::didFailToLoadMoreApps));
    cb.didDismissMoreApps.subscribe(this, bind(&ChartBoostListeners::didDismissMoreApps));
    cb.didCloseMoreApps.subscribe(this, bind(&ChartBoostListeners::didCloseMoreApps));
    cb.didClickMoreApps.subscribe(this, bind(&ChartBoostListeners::didClickMoreApps));
    cb.didCacheMoreApps.subscribe(this, bind(&ChartBoostListeners::didCacheMoreApps));
    cb.shouldDisplayMoreApps.subscribe(this, ask(&ChartBoostListeners::shouldDisplayMoreApps));
    cb.didDisplayMoreApps.subscribe(this, bind(&ChartBoostListeners::didDisplayMoreApps));
    cb.didFailToRecordClick.subscribe(this, bind(&ChartBoostListeners::didFailToRecordClick));
    cb.didFailToLoadRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didFailToLoadRewardedVideo));
    cb.didDismissRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didDismissRewardedVideo));
    cb.didCloseRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didCloseRewardedVideo));
    cb.didClickRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didClickRewardedVideo));
    cb.didCacheRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didCacheRewardedVideo));
    cb.shouldDisplayRewardedVideo.subscribe(this, ask(&ChartBoostListeners::shouldDisplayRewardedVideo));
    cb.didCompleteRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didCompleteRewardedVideo));
    cb.didDisplayRewardedVideo.subscribe(this, bind(&ChartBoostListeners::didDisplayRewardedVideo));
    cb.didCacheInPlay.subscribe(this, bind(&ChartBoostListeners::didCacheInPlay));
    cb.didFailToLoadInPlay.subscribe(this, bind(&ChartBoostListeners::didFailToLoadInPlay));
    cb.didPauseClickForConfirmation.subscribe(this, bind(&ChartBoostListeners::didPauseClickForConfirmation));
}

// Removes by key, so subscriptions other objects made on the same SDK stay, and enabling again
// does not leave two handlers per event.
void ChartBoostListeners::on_disable() { services().chartboost->unsubscribe_all(this); }

// The prefix is made a std::string first so that the + operators join text; two string literals or
// character pointers cannot be added.
void ChartBoostListeners::didFailToLoadInterstitial(L location, CBImpressionError error)
{
    log_info(std::string("didFailToLoadInterstitial: ") + to_string(error) + " at location " + location);
}

// Dismissal and closing both resume the audio, so either one alone is enough to end the pause set
// by didDisplayInterstitial. If both arrive, the second merely sets the same state again.
void ChartBoostListeners::didDismissInterstitial(L location)
{
    engine().set_audio_paused(false);
    log_info("didDismissInterstitial: " + location);
}

void ChartBoostListeners::didCloseInterstitial(L location)
{
    engine().set_audio_paused(false);
    log_info("didCloseInterstitial: " + location);
}

void ChartBoostListeners::didClickInterstitial(L location) { log_info("didClickInterstitial: " + location); }
void ChartBoostListeners::didCacheInterstitial(L location) { log_info("didCacheInterstitial: " + location); }

// The answer is constant; returning false here would refuse the display. The fallback in `ask` has
// to be changed along with it if the two are to agree.
bool ChartBoostListeners::shouldDisplayInterstitial(L location)
{
    log_info("shouldDisplayInterstitial: " + location);
    return true;
}

// The pause is an engine-wide switch and not a count, so one resume from any source ends it,
// including AppLovinAdEventListener.
void ChartBoostListeners::didDisplayInterstitial(L location)
{
    engine().set_audio_paused(true);
    log_info("didDisplayInterstitial: " + location);
}

void ChartBoostListeners::didFailToLoadMoreApps(L location, CBImpressionError error)
{
    log_info(std::string("didFailToLoadMoreApps: ") + to_string(error) + " at location: " + location);
}

// The More Apps handlers leave the audio alone, on display as well as on closing.
void ChartBoostListeners::didDismissMoreApps(L location) { log_info("didDismissMoreApps at location: " + location); }
void ChartBoostListeners::didCloseMoreApps(L location) { log_info("didCloseMoreApps at location: " + location); }
void ChartBoostListeners::didClickMoreApps(L location) { log_info("didClickMoreApps at location: " + location); }
void ChartBoostListeners::didCacheMoreApps(L location) { log_info("didCacheMoreApps at location: " + location); }

bool ChartBoostListeners::shouldDisplayMoreApps(L location)
{
    log_info("shouldDisplayMoreApps at location: " + location);
    return true;
}

void ChartBoostListeners::didDisplayMoreApps(L location) { log_info("didDisplayMoreApps: " + location); }

void ChartBoostListeners::didFailToRecordClick(L location, CBClickError error)
{
    log_info(std::string("didFailToRecordClick: ") + to_string(error) + " at location: " + location);
}

void ChartBoostListeners::didFailToLoadRewardedVideo(L location, CBImpressionError error)
{
    log_info(std::string("didFailToLoadRewardedVideo: ") + to_string(error) + " at location " + location);
}

// Unlike their interstitial counterparts, the rewarded video handlers do not touch the audio
// pause.
void ChartBoostListeners::didDismissRewardedVideo(L location) { log_info("didDismissRewardedVideo: " + location); }
void ChartBoostListeners::didCloseRewardedVideo(L location) { log_info("didCloseRewardedVideo: " + location); }
void ChartBoostListeners::didClickRewardedVideo(L location) { log_info("didClickRewardedVideo: " + location); }
void ChartBoostListeners::didCacheRewardedVideo(L location) { log_info("didCacheRewardedVideo: " + location); }

bool ChartBoostListeners::shouldDisplayRewardedVideo(L location)
{
    log_info("shouldDisplayRewardedVideo: " + location);
    return true;
}

// The reward number reaches the log and nothing else, so a completed video changes no game state
// here.
void ChartBoostListeners::didCompleteRewardedVideo(L location, int reward)
{
    log_info("didCompleteRewardedVideo: reward " + std::to_string(reward) + " at location " + location);
}

void ChartBoostListeners::didDisplayRewardedVideo(L location) { log_info("didDisplayRewardedVideo: " + location); }
void ChartBoostListeners::didCacheInPlay(L location) { log_info("didCacheInPlay called: " + location); }

void ChartBoostListeners::didFailToLoadInPlay(L location, CBImpressionError error)
{
    log_info(std::string("didFailToLoadInPlay: ") + to_string(error) + " at location: " + location);
}

void ChartBoostListeners::didPauseClickForConfirmation() { log_info("didPauseClickForConfirmation called"); }

// Registers the name alone: the component has no scene fields, and its handlers are reached
// through the subscriptions and not as named operations.
void ChartBoostListeners::register_type(Registry& r)
{
    TypeBuilder<ChartBoostListeners>(r, "ChartBoostListeners");
}

}
