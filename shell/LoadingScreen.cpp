#include <pitstop/shell/LoadingScreen.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void LoadingScreen::LoadScene(std::string name)
{
    if (auto* p = panel.get())
        p->set_active(true);
    loading = name;
    engine().load_scene(std::move(name));
    start_task(hide_when_loaded());
}

Task<> LoadingScreen::hide_when_loaded()
{
    auto loaded = wait_until([this] { return !loading.empty() && engine().active_scene_name() == loading; });
    co_await loaded;
    hide_panel();
}

// The service usually lives in the scene it leaves: the old scene is gone once the new one is being built,
// so a panel kept across scenes is hidden here.
void LoadingScreen::on_remove()
{
    if (!loading.empty())
        hide_panel();
}

void LoadingScreen::hide_panel()
{
    loading.clear();
    if (auto* p = panel.get())
        p->set_active(false);
}

void LoadingScreen::register_type(Registry& r)
{
    TypeBuilder<LoadingScreen>(r, "LoadingScreen")
        .field("panel", &LoadingScreen::panel)
        .state("loading", &LoadingScreen::loading)
        .op("LoadScene", &LoadingScreen::LoadScene);
}

}
