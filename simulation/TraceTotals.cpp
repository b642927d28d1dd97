/*
 * Keeps counts of ad requests and ad events per network and format, per label and per phase.
 * Events are added as they are recorded; a request first has its phase noted by id, and its
 * outcome is added when it leaves the window. A summary runs the same adding step for the requests
 * still held, on a copy.
 */
#include <pitstop/simulation/TraceTotals.h>

#include <algorithm>
#include <set>

namespace pitstop {

namespace {

std::string arg(const TraceEvent& e, std::string_view key)
{
    for (const auto& [k, v] : e.args)
        if (k == key)
            return v;
    return {};
}

// The format of the step that showed the ad.
std::string shown_format(const AdRequest& r)
{
    // Searched from the end, so when the network has several "show" steps the last one gives the
    // format. The caller makes sure shown_by is set.
    for (auto it = r.steps.rbegin(); it != r.steps.rend(); ++it)
        if (it->network == *r.shown_by && it->action == "show")
            return it->format;
    return {};
}

// The returned reference holds only until another row is appended, which may move the vector.
PhaseTally& phase_row(std::vector<PhaseTally>& phases, const std::string& name)
{
    auto it = std::find_if(phases.begin(), phases.end(), [&](const PhaseTally& p) { return p.name == name; });
    if (it != phases.end())
        return *it;
    phases.push_back({ name, {}, {} });
    return phases.back();
}

}

TraceTotals::TraceTotals(const Trace& trace) : trace_(trace)
{
    // What the trace holds already, in the order it was recorded: requests by their start, events by theirs.
    const auto& events = trace.events();
    const auto& requests = trace.requests();
    auto e = events.begin();
    for (const auto& r : requests) {
        // Replaying the events before each request's start leaves phase_ as it stood then: with a
        // phase recorded at order 5 and a request started at 8, the request falls in that phase.
        for (; e != events.end() && e->at.order < r.start.order; ++e)
            event_recorded(*e);
        request_begun(r);
    }
    for (; e != events.end(); ++e)
        event_recorded(*e);
}

void TraceTotals::request_begun(const AdRequest& request)
{
    if (phase_)
        phase_of_[request.id] = *phase_;
}

void TraceTotals::event_recorded(const TraceEvent& e)
{
    if (e.kind == TraceKind::Run && e.name == "phase") {
        phase_ = arg(e, "name");
        // Made at once, so a phase in which no ad is shown still gets its row.
        phase_row(totals_.phases, *phase_);
    }
    if (e.kind != TraceKind::Sdk || !e.network)
        return;
    auto& row = totals_.formats[{ std::string(network_word(*e.network)), arg(e, "format") }];
    // A load that answers no request was made ahead of one (a preload, a banner's refresh): apart, so that
    // fills are never more than the requests that asked for them.
    if ((e.name == "loaded" || e.name == "failed to load") && e.request == 0)
        ++row.preloads;
    else if (e.name == "loaded")
        ++row.fills;
    else if (e.name == "failed to load")
        ++row.no_fills;
    else if (e.name == "failed to show")
        ++row.failures;
    else if (e.name == "closed")
        ++row.closes;
    else if (e.name == "reward")
        ++row.rewards;
}

void TraceTotals::request_leaving(const AdRequest& request)
{
    // add looks the phase up in phase_of_, so the id is erased only afterwards.
    add(totals_, request);
    phase_of_.erase(request.id);
}

void TraceTotals::add(TraceTally& tally, const AdRequest& r) const
{
    std::set<std::pair<std::string, std::string>> asked;
    for (const auto& s : r.steps)
        asked.insert({ std::string(network_word(s.network)), s.format });
    // The set holds each pair once, so two steps asking one network for the same format count as
    // one request.
    for (const auto& key : asked)
        ++tally.formats[key].requests;
    auto& label = tally.labels[r.label];
    ++label.requests;
    if (!r.finished) {
        ++label.open;
        return;
    }
    if (!r.shown_by) {
        ++label.nothing;
        return;
    }
    const std::string network(network_word(*r.shown_by));
    const auto format = shown_format(r);
    ++label.shown_by[network];
    ++tally.formats[{ network, format }].shows;
    auto phase = phase_of_.find(r.id);
    if (phase == phase_of_.end())
        return;
    auto& row = phase_row(tally.phases, phase->second);
    ++(format == "banner" ? row.banners : row.shown)[network];
}

TraceTally TraceTotals::tally() const
{
    // Held requests go into a copy, because request_leaving will add them to totals_ later and
    // they would count twice.
    auto tally = totals_;
    for (const auto& r : trace_.requests())
        add(tally, r);
    return tally;
}

}
