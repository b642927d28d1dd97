/*
 * Builds the timeline's JSON from the trace, in full or only what is new since an earlier answer.
 * Requests and events carry numbers from one recording order; the highest one seen goes back as
 * "order", which the caller passes as the next since. The time and word helpers here also serve
 * the run report, so both show the same values.
 */
#include <pitstop/inspector/TimelineView.h>

#include <pitstop/services/Trace.h>

#include <algorithm>
#include <cmath>

namespace pitstop {

namespace {

using nlohmann::json;

json request_row(const AdRequest& r)
{
    json steps = json::array();
    for (const auto& s : r.steps)
        steps.push_back(json::array({ rounded_seconds(s.at.real_time), network_word(s.network), s.question, s.answer,
            s.action, s.format }));
    json row { { "id", r.id }, { "label", r.label }, { "system", system_word(r.system) }, { "order", r.order },
        { "frame", r.start.frame }, { "gameTime", rounded_seconds(r.start.game_time) },
        { "start", rounded_seconds(r.start.real_time) }, { "steps", std::move(steps) } };
    // An open request has none of these keys, so a missing end marks it as still running.
    if (r.finished) {
        row["end"] = rounded_seconds(r.end.real_time);
        if (r.shown_by)
            row["shownBy"] = network_word(*r.shown_by);
        else
            row["whyNone"] = r.why_none;
    }
    return row;
}

}

const char* kind_word(TraceKind kind)
{
    switch (kind) {
    case TraceKind::Sdk: return "sdk";
    case TraceKind::Setup: return "setup";
    case TraceKind::Reward: return "reward";
    case TraceKind::Purchase: return "purchase";
    case TraceKind::Download: return "download";
    case TraceKind::Run: return "run";
    case TraceKind::Audio: return "audio";
    }
    return "run";
}

// 1.23456789 becomes 1234567.89, rounds to 1234568 and comes back as 1.234568.
double rounded_seconds(double seconds) { return std::round(seconds * 1e6) / 1e6; }

json timeline_json(const Trace* trace, std::uint64_t since)
{
    json requests = json::array();
    json events = json::array();
    if (!trace)
        return { { "version", 0 }, { "order", 0 }, { "now", 0 }, { "requests", std::move(requests) },
            { "events", std::move(events) } };
    // Starting from since keeps the returned order from falling back when nothing new was
    // recorded.
    std::uint64_t last = since;
    for (const auto& r : trace->requests()) {
        // With since 40, a request begun at 30 and ended at 45 is sent again, one ended at 38 is
        // left out, and an open one is sent every time.
        const bool changed = r.start.order > since || !r.finished || r.end.order > since;
        if (changed)
            requests.push_back(request_row(r));
        last = std::max({ last, r.start.order, r.end.order });
        for (const auto& s : r.steps)
            last = std::max(last, s.at.order);
    }
    const auto& all = trace->events();
    // The binary search relies on events being held in rising order; it finds the first one after
    // since without walking a long session.
    auto first = std::partition_point(all.begin(), all.end(), [&](const TraceEvent& e) { return e.at.order <= since; });
    for (auto it = first; it != all.end(); ++it) {
        json args = json::object();
        for (const auto& [key, value] : it->args)
            if (key != "body") // a download's body stays in the trace file: the page polls
                args[key] = value;
        json row { { "t", rounded_seconds(it->at.real_time) }, { "kind", kind_word(it->kind) }, { "name", it->name },
            { "args", std::move(args) } };
        if (it->network)
            row["network"] = network_word(*it->network);
        // Zero means the event belongs to no request, and the key is left out.
        if (it->request)
            row["request"] = it->request;
        events.push_back(std::move(row));
        last = std::max(last, it->at.order);
    }
    return { { "version", trace->version() }, { "order", last }, { "now", rounded_seconds(trace->now().real_time) },
        { "requests", std::move(requests) }, { "events", std::move(events) } };
}

}
