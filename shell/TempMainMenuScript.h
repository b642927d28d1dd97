#pragma once
// A leaderboard test: reports the stored score when it starts, then adds 1 to it every 4 seconds.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <cstdint>
#include <string>

namespace pitstop {

class TempMainMenuScript : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    std::string leaderboardId;
    std::int32_t score = 0;

    void on_start() override;
    void UpdateScore();
};

}
