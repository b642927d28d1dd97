/*
 * Counts plays and remembers the latest clip and its volume scale; a call without a clip leaves
 * all of that unchanged.
 */
#include <pitstop/engine/ui/AudioSource.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void AudioSource::play_one_shot(const AudioClipRef& shot, float volume_scale)
{
    if (!shot)
        return;
    // A one-shot leaves playing_ alone, so is_playing() reports only on the source's own clip.
    ++plays;
    last_played = shot;
    last_volume_scale = volume_scale;
}

void AudioSource::play()
{
    if (!clip)
        return;
    ++plays;
    last_played = clip;
    last_volume_scale = 1.0f;
    playing_ = true;
}

void AudioSource::register_type(Registry& r)
{
    TypeBuilder<AudioSource>(r, "AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .state("plays", &AudioSource::plays)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

}
