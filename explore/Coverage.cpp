/*
 * Compares the branch names a run reached with a built-in list and turns the outcome into figures,
 * then into report text. Only the names decide the outcome; the session counts stored beside them
 * are not read.
 */
#include <pitstop/explore/Coverage.h>

#include <pitstop/base/Log.h>

#include <algorithm>
#include <set>

namespace pitstop {

const std::vector<KnownBranch>& known_branches()
{
    static const std::vector<KnownBranch> branches {
#include "CoverageBranches.inc"
    };
    return branches;
}

CoverageFigures coverage_figures(const std::map<std::string, std::int64_t>& reached)
{
    CoverageFigures f;
    std::set<std::string_view> listed;
    for (const auto& b : known_branches()) {
        listed.insert(b.name);
        // A branch with a reason leaves the loop here, so it lowers neither the share nor joins
        // the unreached names.
        if (!b.unreachable.empty()) {
            ++f.unreachable;
            continue;
        }
        ++f.reachable;
        if (reached.contains(std::string(b.name)))
            ++f.reached;
        else
            f.unreached.emplace_back(b.name);
    }
    for (const auto& [name, sessions] : reached)
        if (!listed.contains(name))
            f.unlisted.push_back(name);
    return f;
}

std::string coverage_report(const std::map<std::string, std::int64_t>& reached)
{
    auto f = coverage_figures(reached);
    // With no reachable branch the share is 100, which avoids a division by zero.
    const double share = f.reachable ? 100.0 * double(f.reached) / double(f.reachable) : 100.0;
    // Rounds to one decimal: 61 of 64 is 95.3125, which becomes 953.625, is cut to 953 and prints
    // as 95.3.
    std::string out = "coverage: " + std::to_string(f.reached) + " of " + std::to_string(f.reachable)
        + " reachable branches reached (" + format_number(double(std::int64_t(share * 10 + 0.5)) / 10) + "%), "
        + std::to_string(f.unreachable) + " named unreachable\n";
    for (const auto& name : f.unreached)
        out += "coverage: unreached: " + name + "\n";
    for (const auto& b : known_branches())
        if (!b.unreachable.empty())
            out += "coverage: unreachable: " + std::string(b.name) + " (" + std::string(b.unreachable) + ")\n";
    for (const auto& name : f.unlisted)
        out += "coverage: reached, not in the list: " + name + "\n";
    return out;
}

}
