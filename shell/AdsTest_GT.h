#pragma once
// The studio's test menu: switches between its main-menu and selection panels (whose placement callers run
// when shown) and starts the test gameplay.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class AdsTest_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    ObjectRef MainMenuPannel;
    ObjectRef selectionPannel;

    void BtnMainMenu();
    void BtnSelection();
    void BtnGamePlay();
};

// Shows or hides a panel a scene author may have left unset; an unset one is reported, not a crash.
void set_panel_active(const Component& owner, const ObjectRef& panel, const char* field, bool active);

}
