#pragma once
// Process-wide flags through which the store screens and the reward path pass state to each other. They
// live in the engine's class-wide storage, so an app restart puts them back to their initial values; they
// are never persisted.
//
//   auto& flags = GlobalConstant::get(engine());
//   flags.watchVideo = tier;
//
// The component itself carries nothing: it exists so that scenarios can read the flags as
// `GlobalConstant.watchVideo` and so on.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class GlobalConstant : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    struct Values {
        int watchVideo = 1;     // the reward tier a rewarded video was last requested for
        bool isGunStor = false; // the rewarded-video panel was opened from the gun store
        bool isPause = false;   // the rewarded-video panel was opened from the main panel
        bool isbuyItem = false; // a gun was bought since the gun store started
        int ammoCount = 0;      // shown by the gun store's ammo label
    };

    static Values& get(Engine& engine);
};

}
