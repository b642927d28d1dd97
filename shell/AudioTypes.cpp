// Registers the button sounds and the small scene behaviours.

#include "platform/Registry.h"
#include "shell/PlayAudio.h"
#include "shell/Rotator.h"
#include "shell/SoundManager.h"
#include "shell/TesterCS.h"
#include "shell/panelrandom.h"

namespace pitstop {

void register_audio_types(Registry& r)
{
    TypeBuilder<SoundManager>(r, "SoundManager")
        .field("btnSoundSource", &SoundManager::btnSoundSource)
        .field("btnSoundClip", &SoundManager::btnSoundClip)
        .field("btnSoundClip2", &SoundManager::btnSoundClip2)
        .op("btnClickSound", &SoundManager::btnClickSound)
        .op("btnGOSound", &SoundManager::btnGOSound);
    TypeBuilder<PlayAudio>(r, "PlayAudio")
        .field("audioSources", &PlayAudio::audioSources)
        .state("audio", &PlayAudio::audio)
        .op("CallAudio", &PlayAudio::CallAudio)
        .op("RandomSoundness", &PlayAudio::RandomSoundness);
    TypeBuilder<Rotator>(r, "Rotator");
    TypeBuilder<panelrandom>(r, "panelrandom").field("PanelList", &panelrandom::PanelList);
    TypeBuilder<TesterCS>(r, "TesterCS");
}

}
