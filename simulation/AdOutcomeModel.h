#pragma once
// The rules of the fixed fall-back orders as a model: a placement's main-menu, selection and pause requests,
// the rewarded-video store's request and the direct commands' interstitial and rewarded requests walk their
// networks in a fixed order and show the first that is ready; so for every such request that finished, whatever order it recorded, the network shown is the
// first of the rules' order that the simulated world had ready when it was asked, every network before it
// was asked (Chartboost only while the promotion is on, so it may go unasked) and was not ready, and a
// request that showed nothing ("nobody ready") asked every network of its order and found none ready.
//
// Readiness is the world's own answer at the moment of asking (TraceStep::world, recorded where the simulated
// SDKs answer), not the answer the component recorded. The remote walk of the game-end placement and the
// dispatcher's orders are other models'; the banners and the Chartboost commands are not modelled, and
// neither is a question the world cannot answer (a Chartboost location).

#include <pitstop/simulation/RuleModel.h>

namespace pitstop {

class AdOutcomeModel : public RuleModel {
public:
    AdOutcomeModel() : RuleModel("ad outcomes") {}

    void on_event(Simulation&, const TraceEvent& e) override { calls_.on_event(e); }
    void on_request(Simulation& sim, const AdRequest& request) override;

private:
    ScenarioCalls calls_; // a request a scenario's `call` made follows no placement's flow
};

}
