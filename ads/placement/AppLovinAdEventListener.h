#pragma once
// A second, simpler receiver of AppLovin's events: it pauses the game's audio while an ad is on screen and
// resumes it afterwards, and keeps the last event text under the preference key "a" for diagnosis. It
// credits nothing. It hears the events only when it sits on the same object as `Lovin_GT`.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class AppLovinAdEventListener : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    void onAppLovinEventReceived(std::string text);
};

}
