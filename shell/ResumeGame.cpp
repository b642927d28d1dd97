/*
 * Resume hands the engine the configured timeScale, so a scene that sets 0.5 resumes at half
 * speed.
 */
#include <pitstop/shell/ResumeGame.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void ResumeGame::Resume() { engine().set_time_scale(timeScale); }

void ResumeGame::register_type(Registry& r)
{
    TypeBuilder<ResumeGame>(r, "ResumeGame")
        .field("timeScale", &ResumeGame::timeScale)
        .op("Resume", &ResumeGame::Resume);
}

}
