#pragma once
// The shell's component types: the button sounds and small scene behaviours, and the scene flow and test
// screens. Each class registers itself (its register_type); these lists name the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/shell/AdsTest_GT.h>
#include <pitstop/shell/GamePlayTest_GT.h>
#include <pitstop/shell/LoadingScreen.h>
#include <pitstop/shell/PlayAudio.h>
#include <pitstop/shell/PauseMenu.h>
#include <pitstop/shell/Rotator.h>
#include <pitstop/shell/SceneSwitch_GT.h>
#include <pitstop/shell/SoundManager.h>
#include <pitstop/shell/TempMainMenuScript.h>
#include <pitstop/shell/TesterCS.h>
#include <pitstop/shell/panelrandom.h>

namespace pitstop {

inline void register_audio_types(Registry& r)
{
    SoundManager::register_type(r);
    PlayAudio::register_type(r);
    PauseMenu::register_type(r);
    Rotator::register_type(r);
    panelrandom::register_type(r);
    TesterCS::register_type(r);
}

inline void register_scene_flow_types(Registry& r)
{
    LoadingScreen::register_type(r);
    SceneSwitch_GT::register_type(r);
    AdsTest_GT::register_type(r);
    GamePlayTest_GT::register_type(r);
    TempMainMenuScript::register_type(r);
}

inline void register_shell_types(Registry& r)
{
    register_audio_types(r);
    register_scene_flow_types(r);
}

}
