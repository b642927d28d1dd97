/*
 * Tallies ads per network and per phase of a session, and prints them with coins, guns and files.
 * The networks' counters only give running totals, so phase() notes the totals at its start and
 * close() adds the growth since then to the last row of phases_. print() closes the phase still
 * open before it writes.
 */
#include <pitstop/sim/SessionSummary.h>

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/sim/Simulation.h>

#include <algorithm>
#include <ostream>

namespace pitstop {

namespace {

const char* const networks[] = { "admob", "unity", "applovin", "chartboost" };

// tally_networks() asks this first, so a counter whose name fits both tests is counted as a
// request only.
bool is_request(const std::string& counter)
{
    return counter.find("requested") != std::string::npos || counter.find("loads") != std::string::npos
        || counter.find("preloads") != std::string::npos || counter.rfind("cache.", 0) == 0;
}

bool is_show(const std::string& counter) { return counter.find("shown") != std::string::npos; }

std::map<std::string, long long> shown_now(const Simulation& sim)
{
    std::map<std::string, long long> out;
    for (auto& [net, tally] : tally_networks(sim))
        out[net] = tally.shown;
    return out;
}

}

std::map<std::string, NetworkTally> tally_networks(const Simulation& sim)
{
    std::map<std::string, NetworkTally> out;
    for (const char* net : networks) {
        // Creates the entry even when the network has no counters, so its row is printed with
        // zeros.
        auto& tally = out[net];
        if (auto* counters = const_cast<Simulation&>(sim).ads().counters(net))
            for (auto& [name, value] : counters->all()) {
                if (is_request(name))
                    tally.requested += value;
                else if (is_show(name))
                    tally.shown += value;
            }
    }
    return out;
}

void SessionSummary::close(const Simulation& sim)
{
    if (!open_)
        return;
    auto now = shown_now(sim);
    // With 3 shown at the start of the phase and 5 now, 2 are added to its row.
    for (auto& [net, count] : now)
        phases_.back().shown[net] += count - shown_at_start_[net];
    // Makes a second close() do nothing, so no growth is counted twice.
    open_ = false;
}

void SessionSummary::phase(const std::string& name, const Simulation& sim)
{
    // The old phase must be closed before the new starting totals replace the ones it is measured
    // against.
    close(sim);
    shown_at_start_ = shown_now(sim);
    // A phase met again (the main menu of a later visit) adds to its own row.
    auto it = std::find_if(phases_.begin(), phases_.end(), [&](const Phase& p) { return p.name == name; });
    if (it == phases_.end()) {
        phases_.push_back(Phase { name, {} });
    } else {
        // Moved to the end because close() adds to phases_.back(); rows are thus printed in order
        // of their latest visit.
        auto again = std::move(*it);
        phases_.erase(it);
        phases_.push_back(std::move(again));
    }
    open_ = true;
}

void SessionSummary::print(std::ostream& out, Simulation& sim)
{
    close(sim);
    out << "\nSummary\n";
    out << "  ads per network (requested / shown):\n";
    for (auto& [net, tally] : tally_networks(sim))
        out << "    " << net << ": " << tally.requested << " / " << tally.shown << "\n";
    if (!phases_.empty()) {
        out << "  ads shown per placement:\n";
        for (auto& p : phases_) {
            long long total = 0;
            std::string detail;
            for (auto& [net, count] : p.shown)
                if (count > 0) {
                    total += count;
                    detail += (detail.empty() ? "" : ", ") + net + " " + std::to_string(count);
                }
            out << "    " << p.name << ": " << total << (detail.empty() ? "" : " (" + detail + ")") << "\n";
        }
    }
    out << "  coins earned: " << sim.ledger().coins_earned() << ", spent: " << sim.ledger().coins_spent()
        << ", balance: " << sim.prefs().get_int("coins") << "\n";
    // A separate Log, so that this read leaves no lines in the session's own.
    Log quiet;
    auto owned = TypedPrefs(sim.prefs(), quiet).GetIntArray("PurchasedItem", 0, 1);
    out << "  guns owned:";
    for (int gun : owned)
        out << " " << gun;
    out << "\n";
    std::error_code ec;
    std::vector<std::string> files;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (auto& entry : std::filesystem::directory_iterator(sim.files().path(), ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting keeps the output the same from run to run.
    std::sort(files.begin(), files.end());
    out << "  files cached: " << files.size() << "\n";
    for (auto& f : files)
        out << "    " << f << "\n";
}

}
