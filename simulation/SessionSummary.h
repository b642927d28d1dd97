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
#include <pitstop/simulation/TraceTotals.h>

#include <iosfwd>

namespace pitstop {

// The tally of what a trace holds (exact while it has dropped nothing); a Simulation keeps running totals.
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
