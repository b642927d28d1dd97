/*
 * Passes a score to the engine's game services with an empty callback, or does nothing when there
 * is no such service.
 */
#include <pitstop/shell/PlayGamesScript.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/services/ads/GameServices.h>

namespace pitstop {

void PlayGamesScript::AddScoreToLeaderboard(Engine& engine, std::string_view leaderboardId, std::int64_t score)
{
    if (auto* games = engine.services().games)
        games->report_score(leaderboardId, score, [](bool) {});
}

}
