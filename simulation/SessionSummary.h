#pragma once
// The closing summary of a played session, computed from its trace: per network and ad format the requests
// that asked it, fills, no-fills, failures to show, shows, closes and rewards; per request label how many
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
    long long fills = 0;    // loads that filled
    long long no_fills = 0; // loads that did not
    long long failures = 0; // shows that found nothing to show
    long long shows = 0;    // requests this network showed
    long long closes = 0;
    long long rewards = 0;
};

struct LabelTally {
    long long requests = 0;
    // By network word; "nothing" for requests that showed nothing, "open" for those still under way.
    std::map<std::string, long long> shown_by;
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

void print_session_summary(std::ostream& out, Simulation& sim);

// The runner's handle on the summary.
class SessionSummary {
public:
    void print(std::ostream& out, Simulation& sim) { print_session_summary(out, sim); }
};

}
