/*
 * Plays random clips through a timer chain that renews itself: on_start looks up the source,
 * CallAudio books one delayed RandomSoundness, and that books the next through CallAudio.
 */
#include <pitstop/shell/PlayAudio.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void PlayAudio::on_start()
{
    audio = get_component<AudioSource>();
    CallAudio();
}

void PlayAudio::CallAudio() { schedule(&PlayAudio::RandomSoundness, period_seconds); }

void PlayAudio::RandomSoundness()
{
    auto* source = audio.get();
    // Returning here skips CallAudio, so the chain ends until something calls it again.
    if (audioSources.empty() || !source)
        return;
    // The index needs an exclusive upper bound: with 3 clips, pick must be 0, 1 or 2.
    auto pick = services().random->range(0, static_cast<int>(audioSources.size()));
    source->clip = audioSources[static_cast<std::size_t>(pick)];
    source->play();
    CallAudio();
}

void PlayAudio::register_type(Registry& r)
{
    TypeBuilder<PlayAudio>(r, "PlayAudio")
        .field("audioSources", &PlayAudio::audioSources)
        .state("audio", &PlayAudio::audio)
        .op("CallAudio", &PlayAudio::CallAudio)
        .op("RandomSoundness", &PlayAudio::RandomSoundness);
}

}
