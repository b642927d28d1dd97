#include <pitstop/shell/SoundManager.h>

namespace pitstop {

namespace {
void play_cue(const Ref<AudioSource>& source, const AudioClipRef& clip)
{
    if (auto* s = source.get())
        s->play_one_shot(clip, 1.0f);
}
}

void SoundManager::btnClickSound() { play_cue(btnSoundSource, btnSoundClip); }

void SoundManager::btnGOSound() { play_cue(btnSoundSource, btnSoundClip2); }

}
