/*
 * Turns AppLovin's event texts into audio pauses and resumes. Each text is first saved, then
 * tested for an approved reward, and last compared with the display and hide events. A reward text
 * has its amount and currency fields checked, but the outcome decides only between resuming the
 * audio and logging an error.
 */
#include <pitstop/ads/placement/AppLovinAdEventListener.h>

#include <pitstop/ads/placement/AppLovinRewardText.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void AppLovinAdEventListener::onAppLovinEventReceived(std::string text)
{
    (void)services().prefs->set_string("a", text);
    // The marker may stand anywhere in the text, while the events below must match whole.
    if (text.find(kRewardApprovedMarker) != std::string::npos) {
        auto checked = check_reward_amount(text);
        if (checked)
            checked = check_reward_currency(text);
        // A malformed reward leaves the audio state as it was.
        if (!checked)
            log_error(checked.error());
        else
            engine().set_audio_paused(false);
    }
    if (text == "DISPLAYEDINTER" || text == "VIDEOBEGAN")
        engine().set_audio_paused(true);
    if (text == "HIDDENINTER" || text == "VIDEOSTOPPED")
        engine().set_audio_paused(false);
}

void AppLovinAdEventListener::register_type(Registry& r)
{
    TypeBuilder<AppLovinAdEventListener>(r, "AppLovinAdEventListener")
        .op("onAppLovinEventReceived", &AppLovinAdEventListener::onAppLovinEventReceived);
}

}
