#pragma once
// The session summary's counts kept as running totals, so the summary of a day of play costs what a
// minute's does and stays right after the trace's window has let the oldest records go.
//
//   TraceTotals totals(trace);        // counts what the trace holds now
//   trace.add_listener(totals);       // and everything recorded from here on
//   TraceTally tally = totals.tally();
//
// A request is counted once it leaves the trace's window, when it can no longer change; the requests still
// held are added to a copy of the totals by tally(). A request belongs to the phase under way when it began.

#include <pitstop/services/Trace.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pitstop {

struct FormatTally {
    long long requests = 0; // requests that asked the network for this format
    long long fills = 0;    // loads answering a request that filled
    long long no_fills = 0; // loads answering a request that did not
    long long preloads = 0; // loads the network made ahead of any request, filled or not
    long long failures = 0; // shows that found nothing to show
    long long shows = 0;    // requests this network showed
    long long closes = 0;
    long long rewards = 0;
};

struct LabelTally {
    long long requests = 0;
    std::map<std::string, long long> shown_by; // by network word
    long long nothing = 0;                     // requests that showed nothing
    long long open = 0;                        // requests still under way
};

struct PhaseTally {
    std::string name;
    std::map<std::string, long long> shown;   // ads other than banners, by network
    std::map<std::string, long long> banners; // banners, by network
};

struct TraceTally {
    std::map<std::pair<std::string, std::string>, FormatTally> formats; // by (network, format)
    std::map<std::string, LabelTally> labels;
    std::vector<PhaseTally> phases; // in order of first appearance; a phase met again adds to its row
};

class TraceTotals : public TraceListener {
public:
    explicit TraceTotals(const Trace& trace);

    TraceTally tally() const;

    void request_begun(const AdRequest& request) override;
    void event_recorded(const TraceEvent& event) override;
    void request_leaving(const AdRequest& request) override;

private:
    void add(TraceTally& tally, const AdRequest& request) const;

    const Trace& trace_;
    TraceTally totals_;
    std::optional<std::string> phase_;
    std::unordered_map<int, std::string> phase_of_; // by request id, for the requests the window holds
};

}
