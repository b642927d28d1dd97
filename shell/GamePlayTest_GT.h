#pragma once
// The test gameplay screen: shows the pause, game-over and success panels in place of the running game, and
// goes back to the game or to the scene at build index 1.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class GamePlayTest_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    ObjectRef pasuePannel;
    ObjectRef gameOverPannel;
    ObjectRef gameSuccessPannel;
    ObjectRef gameOn;

    void btnPause();
    void btnGameOver();
    void btnGameSuccess();
    void btnBack();
    void btnBackMainMenu();

private:
    void show_instead_of_game(const ObjectRef& panel, const char* field);
    void hide_result_panels();
};

}
