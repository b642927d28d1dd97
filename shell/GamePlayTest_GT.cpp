/*
 * Switches between the running game and its three result panels. Opening a panel turns the game
 * object off, and going back hides the panels before turning it on again or loading another scene.
 * Panels left unset are logged by set_panel_active and do not stop the remaining steps.
 */
#include <pitstop/shell/GamePlayTest_GT.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/shell/AdsTest_GT.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

// Leaves the other result panels as they are, so one already open stays open.
void GamePlayTest_GT::show_instead_of_game(const ObjectRef& panel, const char* field)
{
    set_panel_active(*this, panel, field, true);
    set_panel_active(*this, gameOn, "gameOn", false);
}

// Nothing records which panel is open, so all three are switched off; hence each unset panel logs
// an error on every call.
void GamePlayTest_GT::hide_result_panels()
{
    set_panel_active(*this, gameOverPannel, "gameOverPannel", false);
    set_panel_active(*this, gameSuccessPannel, "gameSuccessPannel", false);
    set_panel_active(*this, pasuePannel, "pasuePannel", false);
}

void GamePlayTest_GT::btnPause() { show_instead_of_game(pasuePannel, "pasuePannel"); }
void GamePlayTest_GT::btnGameOver() { show_instead_of_game(gameOverPannel, "gameOverPannel"); }
void GamePlayTest_GT::btnGameSuccess() { show_instead_of_game(gameSuccessPannel, "gameSuccessPannel"); }

void GamePlayTest_GT::btnBack()
{
    hide_result_panels();
    set_panel_active(*this, gameOn, "gameOn", true);
}

void GamePlayTest_GT::btnBackMainMenu()
{
    hide_result_panels();
    // Chosen by build index, so reordering the scenes changes where this leads.
    engine().load_scene(1);
}

void GamePlayTest_GT::register_type(Registry& r)
{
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
}

}
