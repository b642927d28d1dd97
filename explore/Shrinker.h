#pragma once
// Shrinks a failing session to a short reproducer and writes it as a plain scenario file.
//
//   auto small = shrink_session(result.lines, game, "coins", { .max_replays = 300 });
//   auto text = reproducer_text(small, game, out_dir, result.seed, *result.violation);
//
// Shrinking drops runs of commands (halves, then quarters, ... then single lines) and shortens waits while
// the same invariant still fails, replaying every candidate in a fresh session. It stops at the replay
// budget with the smallest failing session found so far.

#include <pitstop/simulation/Invariants.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pitstop {

struct ShrinkLimits {
    int max_replays = 400;
};

std::vector<std::string> shrink_session(std::vector<std::string> lines, const std::filesystem::path& game,
    const std::string& invariant, ShrinkLimits limits = {});

// The scenario text: a header naming the seed and the violation, the commands with their files made relative
// to `folder` (where the file will be), and `expect invariants` at the end.
std::string reproducer_text(const std::vector<std::string>& lines, const std::filesystem::path& game,
    const std::filesystem::path& folder, std::uint64_t seed, const InvariantViolation& violation);

}
