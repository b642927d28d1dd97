#include <pitstop/ads/placement/AppLovinAdEventListener.h>

#include <pitstop/ads/placement/AppLovinRewardText.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void AppLovinAdEventListener::onAppLovinEventReceived(std::string text)
{
    services().prefs->set_string("a", text);
    if (text.find(kRewardApprovedMarker) != std::string::npos) {
        auto fault = reward_amount_fault(text);
        if (!fault)
            fault = reward_currency_fault(text);
        if (fault)
            log_error(*fault);
        else
            engine().audio_paused = false;
    }
    if (text == "DISPLAYEDINTER" || text == "VIDEOBEGAN")
        engine().audio_paused = true;
    if (text == "HIDDENINTER" || text == "VIDEOSTOPPED")
        engine().audio_paused = false;
}

void AppLovinAdEventListener::register_type(Registry& r)
{
    TypeBuilder<AppLovinAdEventListener>(r, "AppLovinAdEventListener")
        .op("onAppLovinEventReceived", &AppLovinAdEventListener::onAppLovinEventReceived);
}

}
