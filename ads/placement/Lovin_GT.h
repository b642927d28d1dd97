#pragma once
// Sets AppLovin up for the whole app and receives its events. Put it in the first scene after
// `AdsIds_GT` (which hands over `sdkKey`); it keeps its object across scene changes and registers that
// object's name as the SDK's event receiver. Showing AppLovin ads is done elsewhere, through the SDK.
//
// Events: an approved reward is credited through `Data_GT::RewardedAdWatched` (even offline: the video has
// been watched); a displayed ad mutes the game and a hidden one restores the volume; a failed load is
// retried, at most 100 times in a row outside the menu scene. Every event other than an approved reward is
// ignored while the device is offline. Main thread only.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

// Class-wide fields, one copy per app run.
struct LovinGlobals {
    std::string sdkKey;
};

class Lovin_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr int kRetryBudget = 100;

    int MenuSceneName = 1;         // the menu scene's position in the scene list
    std::string ActiveSceneName;   // the scene active when the last event was handled
    int count = 0;                 // load-failure retries since the budget was last reset

    void on_start() override;
    void onAppLovinEventReceived(std::string text);

private:
    void approved_reward(const std::string& text);
#ifdef PITSTOP_PLANTED_FAULTS
    int ads_on_screen_ = 0;
#endif
};

}
