#pragma once
// Unity Ads for Pitstop: the vendor's SDK behind pitstop::UnityAdsSdk.
//
// The threading rule: the game runs on the main thread only, and every SDK callback it sees runs there, at a
// frame boundary, never inside the call that caused it. The vendor calls its listener on threads of its
// own; the bridge only records those calls in its inbox (under a lock) and hands them to the game from
// `frame_boundary`, which the engine calls on the main thread at the start of each frame. State the game
// reads (ready placements, showing) changes there too, so it never changes under a running component.
//
// Selected in place of the simulated network when the run is set up:
//   ads.join(setup);                       // the simulated networks ...
//   setup.services.unity = &bridge;        // ... but Unity Ads is the real one
//   setup.hooks.push_back(&bridge);        // its inbox is emptied at each frame boundary
//   start_run(engine, setup);

#include "VendorUnityAds.h"

#include <pitstop/engine/Engine.h>
#include <pitstop/services/ads/UnityAdsSdk.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class UnityAdsBridge final : public pitstop::UnityAdsSdk, public pitstop::EngineHook, private vendor::UnityAdsListener {
public:
    // The pitstop::UnityAdsSdk interface: main thread only.
    void initialize(std::string_view game_id, bool test_mode) override;
    bool is_ready() const override { return is_ready(default_placement); }
    bool is_ready(std::string_view placement) const override;
    void show(pitstop::UnityShowOptions options = {}) override { show(default_placement, std::move(options)); }
    void show(std::string_view placement, pitstop::UnityShowOptions options = {}) override;
    bool is_showing() const override { return showing_ > 0; }

    // pitstop::EngineHook: the main thread, at each frame boundary and when a new app run starts.
    void frame_boundary(pitstop::Engine& engine) override;
    void run_started(pitstop::Engine& engine) override;

private:
    static constexpr std::string_view default_placement = "rewardedVideo";

    // vendor::UnityAdsListener: SDK threads. Each only posts to the inbox.
    void onUnityAdsReady(const std::string& placement) override;
    void onUnityAdsStart(const std::string& placement) override;
    void onUnityAdsFinish(const std::string& placement, vendor::FinishState state) override;
    void onUnityAdsError(const std::string& message) override;
    void post(std::function<void(pitstop::Engine&)> event);

    std::mutex inbox_mutex_;
    std::vector<std::function<void(pitstop::Engine&)>> inbox_; // filled by SDK threads, emptied on the main thread

    // Main-thread state.
    bool initialized_ = false;
    std::set<std::string, std::less<>> ready_;
    std::map<std::string, std::vector<std::function<void(pitstop::UnityShowResult)>>, std::less<>> waiting_;
    int showing_ = 0;
    vendor::UnityAds sdk_; // last: its threads stop before the inbox goes
};
