// Registers the scene-flow and test-screen components.

#include <pitstop/engine/Registry.h>
#include <pitstop/shell/AdsTest_GT.h>
#include <pitstop/shell/GamePlayTest_GT.h>
#include <pitstop/shell/LoadingScreen.h>
#include <pitstop/shell/SceneSwitch_GT.h>
#include <pitstop/shell/TempMainMenuScript.h>

namespace pitstop {

// Each string repeats its member's exact spelling, "pasuePannel" included; changing one changes
// the name the member is registered under.
void register_scene_flow_types(Registry& r)
{
    // `loading` is state, not a field: LoadScene fills it and hide_panel clears it, so it tracks a
    // load in progress and is no setting.
    TypeBuilder<LoadingScreen>(r, "LoadingScreen")
        .field("panel", &LoadingScreen::panel)
        .state("loading", &LoadingScreen::loading)
        .op("LoadScene", &LoadingScreen::LoadScene);
    // There is no operation to register, as the switch acts by itself from on_start.
    TypeBuilder<SceneSwitch_GT>(r, "SceneSwitch_GT").field("sceneName", &SceneSwitch_GT::sceneName);
    TypeBuilder<AdsTest_GT>(r, "AdsTest_GT")
        .field("MainMenuPannel", &AdsTest_GT::MainMenuPannel)
        .field("selectionPannel", &AdsTest_GT::selectionPannel)
        .op("BtnMainMenu", &AdsTest_GT::BtnMainMenu)
        .op("BtnSelection", &AdsTest_GT::BtnSelection)
        .op("BtnGamePlay", &AdsTest_GT::BtnGamePlay);
    // `gameOn` is registered as a field beside the panels, so it counts as a setting here.
    TypeBuilder<GamePlayTest_GT>(r, "GamePlayTest_GT")
        .field("pasuePannel", &GamePlayTest_GT::pasuePannel)
        .field("gameOverPannel", &GamePlayTest_GT::gameOverPannel)
        .field("gameSuccessPannel", &GamePlayTest_GT::gameSuccessPannel)
        .field("gameOn", &GamePlayTest_GT::gameOn)
        .op("btnPause", &GamePlayTest_GT::btnPause)
        .op("btnGameOver", &GamePlayTest_GT::btnGameOver)
        .op("btnGameSuccess", &GamePlayTest_GT::btnGameSuccess)
        .op("btnBack", &GamePlayTest_GT::btnBack)
        .op("btnBackMainMenu", &GamePlayTest_GT::btnBackMainMenu);
    // `score` is state because on_start overwrites it from the stored preference; a value
    // configured in the scene would not last.
    TypeBuilder<TempMainMenuScript>(r, "TempMainMenuScript")
        .field("leaderboardId", &TempMainMenuScript::leaderboardId)
        .state("score", &TempMainMenuScript::score)
        .op("UpdateScore", &TempMainMenuScript::UpdateScore);
}

}
