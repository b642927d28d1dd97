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
//   "picture: a palette PNG served"        a picture's address answered 200 with a well-formed but odd
//                                          picture (by its header), or "... no picture" with other bytes;
//                                          "picture: a downloaded picture shown" and the like, from the log
//   "world mid-walk: unity became ready during a walk"  an `sdk mid-walk` change that altered the network's
//                                          readiness between two questions of one walk
//   "world callbacks: applovin closed twice"  a show whose callbacks came twice or out of order, and
//                                          "world callbacks: unity as usual after a quirk" a later show of
//                                          that network and format whose callbacks came once, in order
//
// The names are stable: the explorer's --coverage holds them against the list of known branches.

#include <pitstop/base/Log.h>
#include <pitstop/services/Trace.h>

#include <array>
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
    // The newest ad a network put on screen and how its callbacks have come so far.
    struct Show {
        int request = 0;
        std::string format;
        int closes = 0;
        bool reward_before_close = false;
    };
    void on_picture(const TraceEvent& e);
    void on_sdk_event(const TraceEvent& e);
    void show_ended(AdNetwork network, const Show& show);

    std::set<std::string> reached_;
    std::array<Show, 5> shows_ {};      // by network
    std::set<std::string> quirks_seen_; // "NET FORMAT" of the shows whose callbacks came oddly
};

}
