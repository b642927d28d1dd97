/*
 * Keeps a test score in the preference store: on_start reads and reports it once, then a repeating
 * timer has UpdateScore raise and save it without reporting.
 */
#include <pitstop/shell/TempMainMenuScript.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/shell/PlayGamesScript.h>
#include <pitstop/engine/Registry.h>

#include <limits>

namespace pitstop {

void TempMainMenuScript::on_start()
{
    // With nothing stored yet, the score starts from 10.
    score = services().prefs->get_int("Score", 10);
    PlayGamesScript::AddScoreToLeaderboard(engine(), leaderboardId, score);
    schedule_repeating(&TempMainMenuScript::UpdateScore, 5, 4);
}

void TempMainMenuScript::UpdateScore()
{
    // At the int32 maximum the score stays put, since one more step would be signed overflow.
    if (score < std::numeric_limits<std::int32_t>::max())
        ++score;
    (void)services().prefs->set_int("Score", score);
}

void TempMainMenuScript::register_type(Registry& r)
{
    TypeBuilder<TempMainMenuScript>(r, "TempMainMenuScript")
        .field("leaderboardId", &TempMainMenuScript::leaderboardId)
        .state("score", &TempMainMenuScript::score)
        .op("UpdateScore", &TempMainMenuScript::UpdateScore);
}

}
