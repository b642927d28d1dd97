#pragma once
// An audio source. One-shot plays overlap whatever the source plays; `play` starts the source's own clip,
// cutting off the clip it played before. Nothing is heard here: plays are counted.

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Forward.h>

#include <cstdint>

namespace pitstop {

class AudioSource : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    AudioClipRef clip;
    float volume = 1.0f;

    void play_one_shot(const AudioClipRef& shot, float volume_scale = 1.0f);
    void play();
    void stop() { playing_ = false; }
    bool is_playing() const { return playing_; }

    std::int64_t plays = 0;           // plays started since the component was created, one-shot or not
    AudioClipRef last_played;         // the clip of the latest play
    float last_volume_scale = 1.0f;

private:
    bool playing_ = false;
};

}
