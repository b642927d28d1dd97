/*
 * Keeps a running record of ad requests and events in two bounded windows, stamping each from one
 * shared clock and counter. A request is begun, gathers steps, and ends once, either shown or with
 * a reason; later calls find it by id and do nothing once it has left the window. Listeners hear
 * of beginnings, events and departures, while side indexes hold the open ids, the newest id per
 * label and the newest acting id per network. RequestTrace carries a trace pointer and an id, and
 * forwards to the trace when there is one.
 */
#include <pitstop/services/Trace.h>

#include <algorithm>
#include <array>

namespace pitstop {

namespace {

// Indexed by the enumerator's value, so the words must stay in the order of AdNetwork;
// network_from_word turns the index back into the enumerator.
constexpr std::array<std::string_view, 5> network_words{"admob", "unity", "applovin", "chartboost", "games"};
constexpr std::array<std::string_view, 4> system_words{"server", "placement", "direct", "store"};

}

std::string_view network_word(AdNetwork network) { return network_words[static_cast<std::size_t>(network)]; }

std::optional<AdNetwork> network_from_word(std::string_view word)
{
    for (std::size_t i = 0; i < network_words.size(); ++i)
        if (network_words[i] == word)
            return static_cast<AdNetwork>(i);
    return std::nullopt;
}

std::string_view system_word(AdSystem system) { return system_words[static_cast<std::size_t>(system)]; }

Trace::Trace(TraceLimits limits) : limits_(limits), requests_(limits.requests), events_(limits.events) { }

void Trace::set_limits(TraceLimits limits)
{
    limits_ = limits;
    requests_.set_capacity(limits.requests, [this](const AdRequest& leaving) { leave(leaving); });
    events_.set_capacity(limits.events);
}

void Trace::leave(const AdRequest& request)
{
    // An unfinished request must leave open_ here: close_open could no longer find it to finish
    // it, and would loop on its id forever.
    open_.erase(request.id);
    for (auto* listener : listeners_)
        listener->request_leaving(request);
}

void Trace::add_listener(TraceListener& listener) { listeners_.push_back(&listener); }

void Trace::remove_listener(TraceListener& listener) { std::erase(listeners_, &listener); }

void Trace::set_clock(std::int64_t frame, double game_time, double real_time)
{
    // The order stays 0 here; stamp() fills it in on a copy, so one counter numbers requests,
    // steps and events alike.
    now_ = {frame, game_time, real_time};
}

int Trace::begin_request(std::string label, AdSystem system, std::vector<std::string> order)
{
    AdRequest request;
    // Ids start at 1 so that 0 can mean no request: the first has window number 0 and id 1, and
    // find subtracts the 1 again.
    request.id = static_cast<int>(requests_.end_index()) + 1;
    request.label = std::move(label);
    request.system = system;
    request.order = std::move(order);
    request.start = stamp();
    // Done before the push, which moves the label away.
    latest_[request.label] = request.id;
    open_.insert(request.id);
    // A full window lets its oldest request go during the push, so listeners hear of that
    // departure before this beginning.
    auto& added = requests_.push(std::move(request), [this](const AdRequest& leaving) { leave(leaving); });
    ++version_;
    for (auto* listener : listeners_)
        listener->request_begun(added);
    return added.id;
}

AdRequest* Trace::find(int id)
{
    // Without the first test, id 0 would wrap to a huge unsigned number.
    if (id < 1 || !requests_.holds(static_cast<std::uint64_t>(id - 1)))
        return nullptr;
    return &requests_.at(static_cast<std::uint64_t>(id - 1));
}

const AdRequest* Trace::request(int id) const { return const_cast<Trace*>(this)->find(id); }

const AdRequest* Trace::latest(std::string_view label) const
{
    auto it = latest_.find(std::string(label));
    // A label's entry outlives its request, so the lookup by id decides whether it is still held.
    return it == latest_.end() ? nullptr : request(it->second);
}

void Trace::step(int id, AdNetwork network, std::string question, std::string answer, std::string action,
    std::string format)
{
    if (auto* request = find(id)) {
        if (action != "skip" && !action.empty()) {
            auto& acting = acting_[static_cast<std::size_t>(network)];
            // An older request acting late does not take over: after request 7 has acted, a load
            // by request 5 leaves 7 here.
            acting = std::max(acting, id);
        }
        // The step is recorded before the world is asked, so that what the world does once it has answered
        // (an `sdk mid-walk` change) is recorded after the question, as part of this request.
        const bool ask_world = world_ && question.ends_with('?');
        const auto system = request->system;
        request->steps.push_back({ network, std::move(question), std::move(answer), std::move(action), stamp(),
            std::move(format), {} });
        ++version_;
        if (ask_world)
            if (auto ready = world_(network, request->steps.back().format, system))
                if (auto* asked = find(id))
                    asked->steps.back().world = *ready ? "yes" : "no";
    }
}

void Trace::set_order(int id, std::vector<std::string> order)
{
    if (auto* request = find(id)) {
        request->order = std::move(order);
        ++version_;
    }
}

int Trace::acting_on(AdNetwork network) const
{
    const int id = acting_[static_cast<std::size_t>(network)];
    return request(id) ? id : 0;
}

void Trace::finish(AdRequest& request)
{
    request.finished = true;
    request.end = stamp();
    open_.erase(request.id);
    ++version_;
}

void Trace::shown(int id, AdNetwork network)
{
    // The first outcome stands; a second one changes neither the end stamp nor the version.
    if (auto* request = find(id); request && !request->finished) {
        request->shown_by = network;
        finish(*request);
    }
}

void Trace::nothing_shown(int id, std::string why)
{
    if (auto* request = find(id); request && !request->finished) {
        request->why_none = std::move(why);
        finish(*request);
    }
}

void Trace::close_open(const std::string& why)
{
    // Each pass finishes the lowest id, and finish erases it from open_, which ends the loop.
    while (!open_.empty())
        nothing_shown(*open_.begin(), why);
}

void Trace::event(TraceEvent event)
{
    // Replaces whatever stamp the caller put in.
    event.at = stamp();
    auto& added = events_.push(std::move(event));
    ++version_;
    for (auto* listener : listeners_)
        listener->event_recorded(added);
}

// ---- RequestTrace ---------------------------------------------------------------------------------------

RequestTrace RequestTrace::begin(Trace* trace, std::string label, AdSystem system, std::vector<std::string> order)
{
    RequestTrace request;
    if (trace) {
        request.trace_ = trace;
        request.id_ = trace->begin_request(std::move(label), system, std::move(order));
    }
    return request;
}

bool RequestTrace::ask(AdNetwork network, std::string question, bool answer, std::string if_yes, std::string if_no,
    std::string format)
{
    if (trace_)
        trace_->step(id_, network, std::move(question), answer ? "yes" : "no", answer ? std::move(if_yes) : std::move(if_no),
            std::move(format));
    return answer;
}

void RequestTrace::step(AdNetwork network, std::string question, std::string answer, std::string action, std::string format)
{
    if (trace_)
        trace_->step(id_, network, std::move(question), std::move(answer), std::move(action), std::move(format));
}

void RequestTrace::set_order(std::vector<std::string> order)
{
    if (trace_)
        trace_->set_order(id_, std::move(order));
}

void RequestTrace::shown(AdNetwork network)
{
    if (trace_)
        trace_->shown(id_, network);
}

void RequestTrace::none(std::string why)
{
    if (trace_)
        trace_->nothing_shown(id_, std::move(why));
}

bool RequestTrace::open() const
{
    if (!trace_)
        return false;
    const auto* request = trace_->request(id_);
    // A request that has left the window counts as not open, even if it never finished.
    return request && !request->finished;
}

}
