#include <pitstop/shell/AdsTest_GT.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

void set_panel_active(const Component& owner, const ObjectRef& panel, const char* field, bool active)
{
    if (auto* p = panel.get())
        p->set_active(active);
    else
        owner.log_error(owner.type_name() + ": " + field + " is not set");
}

void AdsTest_GT::BtnMainMenu()
{
    set_panel_active(*this, MainMenuPannel, "MainMenuPannel", true);
    set_panel_active(*this, selectionPannel, "selectionPannel", false);
}

void AdsTest_GT::BtnSelection()
{
    set_panel_active(*this, MainMenuPannel, "MainMenuPannel", false);
    set_panel_active(*this, selectionPannel, "selectionPannel", true);
}

void AdsTest_GT::BtnGamePlay() { engine().load_scene(std::string("GamePlay")); }

}
