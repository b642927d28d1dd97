/*
 * Drives a two-panel menu: each panel button turns one panel on and the other off through a shared
 * helper, and a third button loads the gameplay scene. The helper logs a missing panel and
 * returns, so the other panel is still switched.
 */
#include <pitstop/shell/AdsTest_GT.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void set_panel_active(const Component& owner, const ObjectRef& panel, const char* field, bool active)
{
    // The reference is resolved on each call; `field` serves only to name the missing panel in the
    // log.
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

void AdsTest_GT::register_type(Registry& r)
{
    TypeBuilder<AdsTest_GT>(r, "AdsTest_GT")
        .field("MainMenuPannel", &AdsTest_GT::MainMenuPannel)
        .field("selectionPannel", &AdsTest_GT::selectionPannel)
        .op("BtnMainMenu", &AdsTest_GT::BtnMainMenu)
        .op("BtnSelection", &AdsTest_GT::BtnSelection)
        .op("BtnGamePlay", &AdsTest_GT::BtnGamePlay);
}

}
