/*
 * Prints a session's closing figures as indented text. The ad tables come from a tally, either
 * built afresh from a trace or taken from the simulation's running totals, and both go through the
 * same printer. The coins, guns and cached files are read from the ledger, the store and the data
 * folder at the moment of printing.
 */
#include <pitstop/simulation/SessionSummary.h>

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/services/Trace.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>

namespace pitstop {

namespace {

// Zero counts are left out, so an empty result tells the caller to drop that part of its line.
// Counts of AdMob 2 and Unity 0 give "AdMob 2".
std::string listed(const std::map<std::string, long long>& counts)
{
    std::string out;
    for (const auto& [name, count] : counts)
        if (count > 0)
            out += (out.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return out;
}

long long total(const std::map<std::string, long long>& counts)
{
    long long sum = 0;
    for (const auto& [name, count] : counts)
        sum += count;
    return sum;
}

}

TraceTally tally_trace(const Trace& trace) { return TraceTotals(trace).tally(); }

void print_trace_tally(std::ostream& out, const TraceTally& tally)
{
    out << "  ads per network and format (fills and no-fills: loads answering a request; preloads: loads made ahead "
           "of any):\n";
    // The columns add up to 100 characters with the newline. Widths are minimums, so long names or
    // counts use up the rest of the buffer. The heading and the rows must keep the same widths.
    char line[180];
    std::snprintf(line, sizeof line, "    %-11s %-13s %8s %6s %9s %9s %9s %6s %7s %8s\n", "network", "format", "requests",
        "fills", "no-fills", "preloads", "failures", "shows", "closes", "rewards");
    out << line;
    for (const auto& [key, f] : tally.formats) {
        std::snprintf(line, sizeof line, "    %-11s %-13s %8lld %6lld %9lld %9lld %9lld %6lld %7lld %8lld\n",
            key.first.c_str(), key.second.empty() ? "-" : key.second.c_str(), f.requests, f.fills, f.no_fills, f.preloads,
            f.failures, f.shows, f.closes, f.rewards);
        out << line;
    }
    if (!tally.labels.empty()) {
        out << "  ad requests per label:\n";
        for (const auto& [label, t] : tally.labels) {
            std::string detail;
            // Joins only the parts that apply, as in "5 (shown by AdMob 3; nothing shown 1; still
            // open 1)".
            auto add = [&](const std::string& part) { detail += (detail.empty() ? "" : "; ") + part; };
            if (auto shown = listed(t.shown_by); !shown.empty())
                add("shown by " + shown);
            if (t.nothing)
                add("nothing shown " + std::to_string(t.nothing));
            if (t.open)
                add("still open " + std::to_string(t.open));
            out << "    " << label << ": " << t.requests << (detail.empty() ? "" : " (" + detail + ")") << "\n";
        }
    }
    if (!tally.phases.empty()) {
        out << "  ads shown per phase:\n";
        // A phase without ads is still printed, with a total of 0; its banners are counted apart
        // and do not enter that total.
        for (const auto& p : tally.phases) {
            auto detail = listed(p.shown);
            out << "    " << p.name << ": " << total(p.shown) << (detail.empty() ? "" : " (" + detail + ")");
            if (auto banners = listed(p.banners); !banners.empty())
                out << "; banners: " << total(p.banners) << " (" << banners << ")";
            out << "\n";
        }
    }
}

void print_session_summary(std::ostream& out, Simulation& sim)
{
    out << "\nSummary\n";
    print_trace_tally(out, sim.totals().tally());
    out << "  coins earned: " << sim.ledger().coins_earned() << ", spent: " << sim.ledger().coins_spent()
        << ", balance: " << sim.prefs().get_int("coins") << "\n";
    // Takes whatever the typed read reports, which keeps it out of the session's own log.
    Log quiet;
    auto owned = TypedPrefs(sim.prefs(), quiet).GetIntArray("PurchasedItem", 0, 1);
    out << "  guns owned:";
    for (int gun : owned)
        out << " " << gun;
    out << "\n";
    // With an error code, a folder that cannot be opened gives an empty range instead of throwing,
    // and the count is 0.
    std::error_code ec;
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(sim.files().path(), ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes equal sessions print equal lists.
    std::sort(files.begin(), files.end());
    out << "  files cached: " << files.size() << "\n";
    for (auto& f : files)
        out << "    " << f << "\n";
}

}
