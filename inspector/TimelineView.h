#pragma once
// The Timeline's data, read from the trace: the page and the run report draw the same lanes from it.
//
//   timeline_json(trace, since) -> {"version": V, "order": O, "now": T,
//       "requests": [{"id", "label", "system", "order", "frame", "gameTime", "start", "end"?, "shownBy"?,
//           "whyNone"?, "steps": [[t, network, question, answer, action, format]]}],
//       "events": [{"t", "kind", "name", "network"?, "request"?, "args"}]}
//   Times are seconds of the unscaled clock (since the first app start), the clock of the log and the trace
//   file, rounded to the microsecond. `since` is the `order` of an earlier answer: only what was recorded after
//   it comes back (events, requests begun or finished since) with every request still open, so a page follows
//   a long run by asking for what is new. Lanes (per label, per network, downloads, phases) are the drawing
//   code's business: timeline.js.

#include <pitstop/services/Trace.h>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace pitstop {

nlohmann::json timeline_json(const Trace* trace, std::uint64_t since = 0);

// The word of an event's kind as above ("sdk", "setup", "reward", "purchase", "download", "run"), which the run
// report's rows use too.
const char* kind_word(TraceKind kind);

// Seconds rounded to the microsecond, so a time prints as its digits and not as binary noise.
double rounded_seconds(double seconds);

}
