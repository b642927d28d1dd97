#pragma once
// The game-services leaderboard (Google Play Games), as the game uses it.
//
//   services().games->report_score(leaderboard_id, score, [](bool ok) { ... });
//
// The completion runs on the main thread at a frame boundary, never inside `report_score`. A report made
// while the player is not signed in fails silently: the completion gets false and nothing is posted.

#include <cstdint>
#include <functional>
#include <string_view>

namespace pitstop {

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool signed_in() const = 0;
    virtual void report_score(
        std::string_view leaderboard_id, std::int64_t score, std::function<void(bool success)> done) = 0;
};

}
