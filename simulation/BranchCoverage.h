#pragma once
// Which branches of the game's decision tables a session reached, read from the trace and the log as they
// grow (one new record at a time, never from the start again), beside the invariants:
//
//   "ad Pause: unity ready? no -> skip"   a question a request asked, its answer and what followed
//   "ad Pause: shown applovin"             an outcome; "ad Pause: none offline" when nothing was shown
//   "store: tier 0 paid"                   a store path (counted, paid, pending, paid from pending, bought,
//                                          refused, owned, held in memory, starting gun refused)
//   "document /docs/adconfig.json: status 200"  how a document was answered, and "... cached" when it was
//                                          written to the data folder
//
// The names are stable: the explorer's --coverage holds them against the list of known branches.

#include <pitstop/base/Log.h>
#include <pitstop/services/Trace.h>

#include <set>
#include <string>

namespace pitstop {

class BranchCoverage {
public:
    void on_event(const TraceEvent& e);
    void on_request(const AdRequest& r);
    void on_log(const LogLine& line);

    const std::set<std::string>& reached() const { return reached_; }

private:
    std::set<std::string> reached_;
};

}
