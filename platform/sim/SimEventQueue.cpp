/*
 * Keeps postponed callbacks in an unsorted list and, at delivery, rescans it for the earliest due
 * one before each call. No reference into the list is held while a callback runs, so a callback
 * may post or clear. The trace functions tie SDK activity to the open request a network is
 * serving, and do nothing while no trace is set.
 */
#include <pitstop/platform/sim/SimEventQueue.h>

#include <pitstop/base/Log.h>

#include <exception>
#include <string>

namespace pitstop {

namespace {
// Unscaled time is a sum of frame steps; a load due after 0.5 s must not miss its frame by a rounding error.
constexpr double time_slack = 1e-9;
}

void SimEventQueue::post(double delay, std::function<void()> action, std::function<bool()> ready)
{
    // A negative delay counts as 0.
    items_.push_back(Item { now() + (delay > 0 ? delay : 0), next_seq_++, std::move(action), std::move(ready) });
}

void SimEventQueue::deliver(Log* log)
{
    // Sequence numbers only grow, so whatever a callback posts gets limit or more and is skipped
    // in this pass. Without the limit, a callback that reposts itself with delay 0 would keep the
    // loop running.
    const std::uint64_t limit = next_seq_;
    for (;;) {
        const double horizon = now() + time_slack;
        std::size_t pick = items_.size();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (item.seq >= limit || item.due > horizon || (item.ready && !item.ready()))
                continue;
            // Earliest due first, then lowest seq: (due 1.0, seq 3), (0.5, 4), (0.5, 2) run as 2,
            // 4, 3.
            if (pick == items_.size() || item.due < items_[pick].due
                || (item.due == items_[pick].due && item.seq < items_[pick].seq))
                pick = i;
        }
        if (pick == items_.size())
            return;
        // Taken out before the call, because the callback may grow or clear items_.
        auto action = std::move(items_[pick].action);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pick));
        try {
            action();
        } catch (const std::exception& e) {
            if (log)
                log->error(std::string("Exception in an ad SDK callback: ") + e.what());
        } catch (...) {
            if (log)
                log->error("Exception in an ad SDK callback");
        }
    }
}

int SimEventQueue::request_for(AdNetwork network) const
{
    if (!trace_)
        return 0;
    // Only open requests can be answered, and the trace indexes those: a handful at any length of session.
    const auto& open = trace_->open_requests();
    // Searched from the back, comparing the last step only: a request that has moved on to another
    // network no longer matches.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const auto* request = trace_->request(*it);
        if (request && !request->steps.empty() && request->steps.back().network == network)
            return *it;
    }
    return 0;
}

void SimEventQueue::record(TraceKind kind, AdNetwork network, int request, std::string name,
    std::vector<std::pair<std::string, std::string>> args) const
{
    if (trace_)
        trace_->event({ .kind = kind, .network = network, .request = request, .name = std::move(name), .args = std::move(args) });
}

}
