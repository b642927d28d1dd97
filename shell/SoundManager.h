#pragma once
// The scene's button sounds. Store screens find the scene's single SoundManager and call `btnClickSound`
// on every handled press; a button may be bound to `btnGOSound` for the second sound.
//
// Both cues are one-shot plays on `btnSoundSource`: they overlap whatever the source is playing and leave
// its own clip alone. A cue with no source or no clip set plays nothing.

#include <pitstop/engine/ui/AudioSource.h>
#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class SoundManager : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    Ref<AudioSource> btnSoundSource;
    AudioClipRef btnSoundClip;
    AudioClipRef btnSoundClip2;

    void btnClickSound();
    void btnGOSound();
};

}
