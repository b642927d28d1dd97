/*
 * Plays one of two button sounds through a shared helper: both operations use the same source and
 * differ only in the clip they pass.
 */
#include <pitstop/shell/SoundManager.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {
void play_cue(const Ref<AudioSource>& source, const AudioClipRef& clip)
{
    // A source that does not resolve drops the cue without a log line.
    if (auto* s = source.get())
        s->play_one_shot(clip, 1.0f);
}
}

void SoundManager::btnClickSound() { play_cue(btnSoundSource, btnSoundClip); }

void SoundManager::btnGOSound() { play_cue(btnSoundSource, btnSoundClip2); }

void SoundManager::register_type(Registry& r)
{
    TypeBuilder<SoundManager>(r, "SoundManager")
        .field("btnSoundSource", &SoundManager::btnSoundSource)
        .field("btnSoundClip", &SoundManager::btnSoundClip)
        .field("btnSoundClip2", &SoundManager::btnSoundClip2)
        .op("btnClickSound", &SoundManager::btnClickSound)
        .op("btnGOSound", &SoundManager::btnGOSound);
}

}
