#pragma once
// Many explored sessions, over threads that share nothing but the seeds still to play (explore/ShardSeeds.h).
//
//   ExplorationOptions options { .session = { .game = "game", .minutes = 10 }, .first = 1, .last = 1000 };
//   options.jobs = 4;
//   options.shard = 2; options.shards = 8;  // this machine's share of the seeds
//   ExplorationSummary s = explore(options, std::cerr);
//
// Progress goes to `err` as it runs (seeds done of total, rate, violations, time left) with one line per
// finding, then the closing line "explore: S sessions, G game-seconds, V violations". With `out`, the folder
// gets one JSON line per session, in seed order, in "results.jsonl" ("results-I-of-N.jsonl" for a shard),
// and a shrunk reproducer "seed-S.scn" per finding. The shards of one seed range split it by seed index
// modulo N, so N machines cover it with no coordination and their JSON lines concatenate into one result.

#include <pitstop/explore/ExploreSession.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <optional>

namespace pitstop {

struct ExplorationOptions {
    ExploreOptions session;
    std::uint64_t first = 1, last = 1000;
    int jobs = 1;
    int shard = 0, shards = 1;
    std::optional<std::filesystem::path> out;
    std::optional<double> budget_seconds; // no new session starts after this much wall time
    bool shrink = true;
    bool coverage = false; // report the branches reached over all sessions (and write coverage.txt to `out`)
    int shrink_replays = 300;
};

struct ExplorationSummary {
    std::int64_t sessions = 0;
    double game_seconds = 0;
    std::int64_t violations = 0;
    std::int64_t stopped = 0; // sessions that could not run (the game folder's scenes do not load)
    std::map<std::string, std::int64_t> branches; // each branch reached, with the sessions that reached it
    // The first file of `out` that could not be written ("--out DIR/results.jsonl: cannot be written: ...");
    // no session starts after it, and none at all when the results file cannot be opened.
    std::string output_error;
};

// The JSON line of one session (without the newline).
std::string result_line(const SessionResult& result, const std::string& reproducer);

ExplorationSummary explore(const ExplorationOptions& options, std::ostream& err);

}
