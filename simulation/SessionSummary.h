#pragma once
// The closing summary of a played session, computed from its trace: per network and ad format the requests
// that asked it, the fills and no-fills of loads answering a request, the preloads, failures to show, shows,
// closes and rewards; per request label how many
// requests there were and what showed them; per phase of play (the scenario's `phase NAME`) the ads shown;
// then coins earned and spent, guns owned and files cached.
//
//   print_session_summary(std::cout, sim);   // the demo, `pitstop run --summary`

#include <pitstop/services/Forward.h>
#include <pitstop/simulation/Forward.h>

#include <iosfwd>
#include <map>
#include <string>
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

TraceTally tally_trace(const Trace& trace);
// The summary's lines about ads: per network and format, per label, per phase.
void print_trace_tally(std::ostream& out, const TraceTally& tally);

void print_session_summary(std::ostream& out, Simulation& sim);

// The runner's handle on the summary.
class SessionSummary {
public:
    void print(std::ostream& out, Simulation& sim) { print_session_summary(out, sim); }
};

}
