/*
 * Activates one randomly picked panel at start and deactivates none, so panels already active stay
 * visible beside it.
 */
#include <pitstop/shell/panelrandom.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void panelrandom::on_start()
{
    if (PanelList.empty())
        return;
    auto pick = services().random->range(0, static_cast<int>(PanelList.size()));
    // A picked entry without an object shows nothing; no second pick is made.
    if (auto* panel = PanelList[static_cast<std::size_t>(pick)].get())
        panel->set_active(true);
}

void panelrandom::register_type(Registry& r)
{
    TypeBuilder<panelrandom>(r, "panelrandom").field("PanelList", &panelrandom::PanelList);
}

}
