#pragma once
// Plays a random clip from `audioSources` on its own object's AudioSource every 10 seconds of game time,
// the first one 10 seconds after it starts. Each new clip cuts off the one before, whatever its length.
// With no clips (or no AudioSource on the object) nothing plays and the cycle ends.

#include <pitstop/engine/ui/AudioSource.h>
#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Forward.h>

#include <vector>

namespace pitstop {

class PlayAudio : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr double period_seconds = 10;

    std::vector<AudioClipRef> audioSources; // clips, despite the name
    Ref<AudioSource> audio;                 // looked up when the component starts

    void on_start() override;

    void CallAudio();
    void RandomSoundness();
};

}
