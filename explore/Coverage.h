#pragma once
// The branches of the game's decision tables that explored sessions can reach, and the report of which
// ones a run reached (`pitstop explore --coverage`).
//
//   auto report = coverage_report(summary.branches);
//   // "coverage: 61 of 64 reachable branches reached (95.3%) ..." then the unreached ones, by name
//
// A branch's name is the one BranchCoverage gives it. A branch no explored session can reach is listed
// with the reason; a reached branch missing from the list is reported too, so the list keeps up with the
// game.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

struct KnownBranch {
    std::string_view name;
    std::string_view unreachable; // why no explored session reaches it; empty for a reachable branch
};

const std::vector<KnownBranch>& known_branches();

struct CoverageFigures {
    std::size_t reachable = 0, reached = 0, unreachable = 0;
    std::vector<std::string> unreached, unlisted;
};
CoverageFigures coverage_figures(const std::map<std::string, std::int64_t>& reached);
std::string coverage_report(const std::map<std::string, std::int64_t>& reached);

}
