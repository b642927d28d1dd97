// Registers the button sounds and the small scene behaviours.

#include <pitstop/engine/Registry.h>
#include <pitstop/shell/PlayAudio.h>
#include <pitstop/shell/Rotator.h>
#include <pitstop/shell/SoundManager.h>
#include <pitstop/shell/TesterCS.h>
#include <pitstop/shell/panelrandom.h>

namespace pitstop {

// Describes five component types to the registry, pairing each text name with a pointer to the
// member it stands for. A renamed member needs its pointer changed here, while the text is a
// separate name that can stay.
void register_audio_types(Registry& r)
{
    TypeBuilder<SoundManager>(r, "SoundManager")
        .field("btnSoundSource", &SoundManager::btnSoundSource)
        .field("btnSoundClip", &SoundManager::btnSoundClip)
        .field("btnSoundClip2", &SoundManager::btnSoundClip2)
        .op("btnClickSound", &SoundManager::btnClickSound)
        .op("btnGOSound", &SoundManager::btnGOSound);
    // `audio` is registered as state, apart from the `audioSources` field.
    TypeBuilder<PlayAudio>(r, "PlayAudio")
        .field("audioSources", &PlayAudio::audioSources)
        .state("audio", &PlayAudio::audio)
        .op("CallAudio", &PlayAudio::CallAudio)
        .op("RandomSoundness", &PlayAudio::RandomSoundness);
    // Registered by name alone, with no fields, state or operations exposed.
    TypeBuilder<Rotator>(r, "Rotator");
    TypeBuilder<panelrandom>(r, "panelrandom").field("PanelList", &panelrandom::PanelList);
    TypeBuilder<TesterCS>(r, "TesterCS");
}

}
