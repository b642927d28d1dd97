/*
 * Starts the AppLovin SDK, then turns the event texts it sends into sound, reward and reload
 * actions. `on_start` asks for the first rewarded video and the first interstitial. After that the
 * events keep both stocked while online: a shown ad preloads the next interstitial, and a credited
 * reward or a failed load asks for another rewarded video. `approved_reward` does the crediting,
 * and `count` carries the retry budget from one event to the next.
 */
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
    // An approval is recognised by a marker inside a longer text, which also carries the amount
    // and currency checked later; the other events must match the whole text.
    const bool reward = text.find(kRewardApprovedMarker) != std::string::npos;
    const bool shown = text == "DISPLAYEDINTER" || text == "VIDEOBEGAN";
    const bool hidden = text == "HIDDENINTER" || text == "VIDEOSTOPPED";
    if (!online) {
        // The player has watched the video; dropping the approval would lose the reward. The sound follows
        // the ad on screen whatever the connection: a hide missed offline would leave the game silent.
        if (reward)
            approved_reward(text);
        if (shown || hidden)
            engine().set_master_volume(shown ? 0 : 1);
        return;
    }

    ActiveSceneName = engine().active_scene_name();
    // The reset comes before the LOADFAILED test below, so a failure handled in the menu scene
    // finds the full budget.
    if (engine().active_scene_index() == MenuSceneName)
        count = 0;

    auto& sdk = *services().applovin;
    if (reward)
        approved_reward(text);
    if (shown) {
        sdk.preload_interstitial();
        float volume = 0;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("ads-on-screen-counted"))
            volume = ++ads_on_screen_ > 0 ? 0 : 1;
#endif
        engine().set_master_volume(volume);
    }
    if (hidden) {
        float volume = 1;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("ads-on-screen-counted"))
            volume = --ads_on_screen_ > 0 ? 0 : 1; // a hide sent twice counts one ad too many gone
        if (planted_fault("interstitial-hide-keeps-muted") && text == "HIDDENINTER")
            volume = engine().master_volume(); // only the video's stop was taken to restore the sound
#endif
        engine().set_master_volume(volume);
    }
    bool budget_left = count < kRetryBudget;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("load-retried-forever"))
        budget_left = true;
#endif
    // The failure that finds `count` at 99 is retried and raises it to 100; later ones are dropped
    // until an online event arrives in the menu scene. A successful load does not reset the count.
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
    // The sound returns before the currency check, so a reward refused for its currency still
    // leaves the game audible.
    engine().set_master_volume(1);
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
