#pragma once
// One explored session: a seeded world and a seeded player on the game folder, played as scenario commands
// through a ScenarioSession with the invariants checked after every frame and restart.
//
//   ExploreOptions options { .game = "game", .minutes = 10 };
//   SessionResult r = explore_session(17, options);
//   if (r.violation) write(r.lines); // the session as a scenario, replayed by `pitstop run`
//
// A session is a pure function of its seed and the game folder: the world's and the player's choices come
// from the seed and from what is on screen, never from the clock or the machine, so the same seed gives
// the same commands and the same log (its digest is in the result). Files named by the commands are
// relative to the game folder (`game .`, `serve ... file docs/adconfig.json`).
//
// The store is kept in memory. A restart is a kill: the engine goes without further lifecycle calls, so
// only the batches the store accepted survive, as with a real store when the process dies.

#include <pitstop/simulation/Invariants.h>
#include <pitstop/explore/ExploreWeights.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pitstop {

struct ExploreOptions {
    std::filesystem::path game;
    double minutes = 10;      // unscaled game time of one session
    ExploreWeights weights;
};

struct SessionResult {
    std::uint64_t seed = 0;
    std::string digest;         // 16 hex digits over the commands and all the session recorded (SessionDigest.h)
    double game_seconds = 0;    // unscaled simulated seconds played
    std::optional<InvariantViolation> violation;
    std::vector<std::string> lines; // the commands as run, relative to the game folder
    std::string stopped;        // a command that could not run (a scene that does not load); empty when none
    std::set<std::string> branches; // the branches of the decision tables it reached (BranchCoverage)
};

SessionResult explore_session(std::uint64_t seed, const ExploreOptions& options);

// Runs commands (as explore_session wrote them) in a fresh session on the game folder with the invariants
// on; the first violation, if any. `seconds` gets the simulated time played.
std::optional<InvariantViolation> replay_session(const std::vector<std::string>& lines,
    const std::filesystem::path& game, double* seconds = nullptr);

}
