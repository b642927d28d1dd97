#pragma once
// The game-end placement's walk over the remote network order, as a model:
//
//   - The order: each configuration component (`AdsIds_GT`) takes, when it is created, the priorities
//     "AdPriority0" to "AdPriority3" and the promotion switch "CB_promotion" from the remote settings when
//     the device has any reachability (each slot's own number, and off, where the service has no value),
//     and 0, 1, 2, 3 and off when it has none; an app run starts with 0, 1, 2, 3 and off.
//   - The walk: a game-end caller's position (`count`) is 0 when its scene loads; a walk asks, from that
//     position to the fourth, the network of each slot (0 Chartboost, only while the promotion is on, else
//     passed at once; 1 AdMob; 2 Unity Ads; 3 AppLovin), shows the first one ready and goes back to 0; any
//     other number ends the walk there, where the position stays; a walk that found nothing ends at 4, so
//     every later walk of that caller asks nothing.
//
// A scene may hold several game-end callers and the trace does not say which one asked, so the model keeps
// every assignment of positions to callers that the walks seen so far allow, and a walk that none allows is
// a finding. A flow started again before it ended ("shown again") may still walk unrecorded, so positions
// are not followed from then until the callers are made anew. Readiness is the simulated world's answer when asked; where the world cannot answer (a
// Chartboost location), the caller's own answer is taken.
//
// What it learns from: the placement's "GameEnd" requests, app starts, restarts and scene loads (with the
// configuration components and game-end callers then placed), and the remote settings and the device's
// reachability as the trace's `remote` and `net` events leave them when a configuration component is
// created (read from the world when the session starts or the scenario changes the store).

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/simulation/RuleModel.h>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace pitstop {

class RemoteWalkModel : public RuleModel {
public:
    RemoteWalkModel() : RuleModel("remote walk") {}

    void on_rebase(Simulation& sim) override;
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_request(Simulation& sim, const AdRequest& request) override;

private:
    struct Order {
        std::array<int, 4> slots { 0, 1, 2, 3 };
        bool promotion = false;
    };
    Order order_;
    Order world_;        // what the remote settings would give now
    bool online_ = true; // whether the device has any reachability now
    // Every assignment of positions to the scene's game-end callers (sorted) the walks so far allow; empty
    // while unknown.
    std::set<std::vector<int>> positions_;
    ScenarioCalls calls_;
    // The configuration components and game-end callers seen placed: a scene load that keeps them (objects
    // kept across scenes) creates nothing.
    std::vector<Ref<Component>> configurations_;
    std::vector<Ref<Component>> callers_;
};

}
