#pragma once
// Reports scores to a Google Play Games leaderboard through the platform's game services.

#include <pitstop/engine/Forward.h>

#include <cstdint>
#include <string_view>

namespace pitstop {

struct PlayGamesScript {
    // The outcome is ignored: a report that fails (not signed in, no service) changes nothing.
    static void AddScoreToLeaderboard(Engine& engine, std::string_view leaderboardId, std::int64_t score);
};

}
