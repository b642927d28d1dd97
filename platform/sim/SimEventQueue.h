#pragma once
// What the simulated ad networks have promised to do later: SDK events and results, each due at an unscaled
// time. `deliver` runs at the frame boundary; it runs only what was posted before it began, so an event
// posted by a handler (or by any call during delivery) waits for the next frame, and nothing ever runs inside
// the call that caused it. An item may wait on a condition as well (a load waiting for its SDK's
// initialisation). Items due at the same time run in the order they were posted.

#include <pitstop/services/Trace.h>
#include <pitstop/base/Forward.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pitstop {

class SimEventQueue {
public:
    explicit SimEventQueue(std::function<double()> unscaled_now) : now_(std::move(unscaled_now)) {}

    double now() const { return now_(); }
    // Runs `action` at the first frame boundary at least `delay` unscaled seconds from now at which `ready`
    // (when given) holds.
    void post(double delay, std::function<void()> action, std::function<bool()> ready = {});
    // Runs what is due; an action that throws is logged at error level and delivery goes on.
    void deliver(Log* log);
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }

    // The trace the networks report their events and set-up to; null when nobody keeps one.
    void set_trace(Trace* trace) { trace_ = trace; }
    // The request an SDK call made now belongs to: the open request whose latest step asked `network`, or 0.
    int request_for(AdNetwork network) const;
    // Records an SDK event (kind Sdk) or a set-up (kind Setup); a format comes first among the arguments.
    void record(TraceKind kind, AdNetwork network, int request, std::string name,
        std::vector<std::pair<std::string, std::string>> args = {}) const;

private:
    struct Item {
        double due;
        std::uint64_t seq;
        std::function<void()> action;
        std::function<bool()> ready;
    };
    std::function<double()> now_;
    std::vector<Item> items_;
    std::uint64_t next_seq_ = 0;
    Trace* trace_ = nullptr;
};

}
