#include <pitstop/ads/placement/Lovin_GT.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/ads/placement/AppLovinRewardText.h>
#include <pitstop/data/Data_GT.h>
#include <pitstop/services/ads/AppLovinSdk.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void Lovin_GT::on_start()
{
    auto& sdk = *services().applovin;
    engine().keep_across_scenes(object());
    sdk.set_sdk_key(engine().globals<LovinGlobals>().sdkKey);
    sdk.initialize();
    sdk.load_rewarded_interstitial();
    sdk.set_event_receiver(object().name());
    sdk.preload_interstitial();
}

void Lovin_GT::onAppLovinEventReceived(std::string text)
{
    const bool online = engine().reachability() != Reachability::NotReachable;
    const bool reward = text.find(kRewardApprovedMarker) != std::string::npos;
    if (!online) {
        // The player has watched the video; dropping the approval would lose the reward.
        if (reward)
            approved_reward(text);
        return;
    }

    ActiveSceneName = engine().active_scene_name();
    if (engine().active_scene_index() == MenuSceneName)
        count = 0;

    auto& sdk = *services().applovin;
    if (reward)
        approved_reward(text);
    if (text == "DISPLAYEDINTER" || text == "VIDEOBEGAN") {
        sdk.preload_interstitial();
        engine().master_volume = 0;
    }
    if (text == "HIDDENINTER" || text == "VIDEOSTOPPED")
        engine().master_volume = 1;
    bool budget_left = count < kRetryBudget;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("load-retried-forever"))
        budget_left = true;
#endif
    if (text == "LOADFAILED" && budget_left) {
        ++count;
        sdk.load_rewarded_interstitial();
    }
}

void Lovin_GT::approved_reward(const std::string& text)
{
    (void)services().prefs->set_string("a", "rewarded ad is called");
    if (auto checked = check_reward_amount(text); !checked) {
        log_error(checked.error());
        return;
    }
    engine().master_volume = 1;
    if (auto checked = check_reward_currency(text); !checked) {
        log_error(checked.error());
        return;
    }
    Data_GT::RewardedAdWatched(engine());
    services().applovin->load_rewarded_interstitial();
}

void Lovin_GT::register_type(Registry& r)
{
    TypeBuilder<Lovin_GT>(r, "Lovin_GT")
        .field("MenuSceneName", &Lovin_GT::MenuSceneName)
        .state("ActiveSceneName", &Lovin_GT::ActiveSceneName)
        .state("count", &Lovin_GT::count)
        .op("onAppLovinEventReceived", &Lovin_GT::onAppLovinEventReceived)
        .static_field("sdkKey", [](Engine& e) { return Json(e.globals<LovinGlobals>().sdkKey); });
}

}
