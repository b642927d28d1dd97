/*
 * Offers one operation, Resume, which sets the engine's time scale without reading the old value.
 */
#include <pitstop/shell/PauseMenu.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void PauseMenu::Resume() { engine().set_time_scale(1); }

void PauseMenu::register_type(Registry& r)
{
    TypeBuilder<PauseMenu>(r, "PauseMenu").op("Resume", &PauseMenu::Resume);
}

}
