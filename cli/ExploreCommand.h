#pragma once
// `pitstop explore`: plays seeded sessions of a game folder with the invariants checked throughout, and
// shrinks each failure to a scenario that `pitstop run` replays (docs/explore.md).
//
//   pitstop explore [--game DIR] [--seeds A-B] [--minutes M] [--jobs N] [--shard I/N] [--out DIR]
//                   [--budget-seconds S] [--weights FILE] [--no-shrink]
//
// Defaults: the bundled game, seeds 1-1000, 10 minutes each, one job per core. Exit status 0 when every
// invariant held, 1 when any failed, 2 for bad arguments or a game whose scenes do not load.

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_explore_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
