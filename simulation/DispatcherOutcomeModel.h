#pragma once
// What the dispatcher shows, as a model of its tries: to try a network is to ask it for the requested kind
// and show it when it is ready, else go on. A static request tries the two networks of its order for an
// interstitial; a video request tries Unity Ads' video, then falls back to a static attempt; a rewarded
// request tries its order's two networks for a rewarded video, then falls back to a video request; a banner
// request tries Unity Ads' banner when its order starts with Unity Ads and otherwise (or when that is not
// ready) has AdMob show its banner without asking.
//
// For every finished dispatcher request, the questions it asked are that chain's, in that order, up to the
// first network the simulated world had ready, which is the one shown; a request that showed nothing asked
// the whole chain and found nothing ready. The order of the request itself is the `dispatcher orders`
// model's to judge; a fall-back's static attempt may take either order (its counter is that model's too),
// so it is read from its first question.
//
// Only requests made once this app run's dispatcher has set its adapters up (the `orders applied` event) are
// judged: before, a request that passes on identifiers stored in an earlier run asks adapters with no ad
// objects yet, whatever the world holds, and what they answer is the adapters' own affair.
//
// What it learns from: the dispatcher's requests (their order, questions with the world's answers, and what
// was shown), the `orders applied` set-up event, app starts and restarts. Requests refused before any
// network are not judged.

#include <pitstop/simulation/RuleModel.h>

namespace pitstop {

class DispatcherOutcomeModel : public RuleModel {
public:
    DispatcherOutcomeModel() : RuleModel("dispatcher outcomes") {}

    void on_rebase(Simulation&) override { adapters_stale_ = true; }
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_request(Simulation& sim, const AdRequest& r) override;
    void on_frame(Simulation& sim) override;

private:
    ScenarioCalls calls_;
    bool set_up_ = false; // this app run's dispatcher has set its adapters up
    // Whether the dispatcher was given its AdMob and Unity Ads adapters, as the engine held them after the
    // last frame: a request a press made is read later, maybe after a restart has replaced the engine.
    bool admob_given_ = false, unity_given_ = false, adapters_stale_ = true;
};

}
