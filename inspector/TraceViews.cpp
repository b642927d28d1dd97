/*
 * Turns trace records into JSON for two panels: ad requests with their steps and events, and
 * downloads with the files on disk. The requests side keeps no state: it narrows the trace to the
 * ids asked for, groups events by request, then builds each entry around its group. The downloads
 * side remembers how far it has read, so it saves work only when the same object is used again.
 */
#include <pitstop/inspector/TraceViews.h>

#include <pitstop/services/Trace.h>

#include <algorithm>
#include <map>

namespace pitstop {

namespace {

using nlohmann::json;

json stamp_json(const TraceStamp& at)
{
    return { { "frame", at.frame }, { "gameTime", at.game_time }, { "realTime", at.real_time } };
}

json args_json(const TraceEvent& event)
{
    json args = json::object();
    // A download's body (up to a quarter of a megabyte) is the trace file's and the explorer's; the page
    // polls, so it gets the digest alone.
    for (const auto& [key, value] : event.args)
        if (key != "body")
            args[key] = value;
    return args;
}

// Takes the events by value so the caller can move its group in. An open request has no end or
// latency; a finished one has both, plus either shownBy or whyNone.
json request_json(const AdRequest& request, json events)
{
    json steps = json::array();
    for (const auto& step : request.steps)
        steps.push_back({ { "network", network_word(step.network) }, { "question", step.question },
            { "answer", step.answer }, { "action", step.action }, { "at", stamp_json(step.at) } });
    json out { { "id", request.id }, { "label", request.label }, { "system", system_word(request.system) },
        { "order", request.order }, { "start", stamp_json(request.start) }, { "steps", std::move(steps) },
        { "finished", request.finished }, { "events", std::move(events) } };
    if (request.finished) {
        out["end"] = stamp_json(request.end);
        out["latency"] = request.end.real_time - request.start.real_time;
        if (request.shown_by)
            out["shownBy"] = network_word(*request.shown_by);
        else
            out["whyNone"] = request.why_none;
    }
    return out;
}

}

json requests_json(const Trace* trace, int from)
{
    json requests = json::array();
    // The same shape as a real answer, so the page needs no special case when there is no trace.
    if (!trace)
        return { { "version", 0 }, { "total", 0 }, { "requests", std::move(requests) } };
    // An id is the index plus one: with a first index of 40 the oldest request held is 41, and a
    // lower `from` is raised to that.
    const auto& all = trace->requests();
    // Requests older than the window are gone; so are the events before the first one asked for began, as
    // an event answers a request already under way. Both are found without a walk over the session.
    from = std::max<std::int64_t>(from, std::int64_t(all.first_index()) + 1);
    // Grouped by request id. A new entry is null JSON until its first push_back makes it an array.
    std::map<int, json> events;
    if (const auto* first = trace->request(from)) {
        const auto& trace_events = trace->events();
        // A binary search, so it relies on events being stored in rising stamp order. Older
        // requests may still get events after this point, hence the id test in the loop.
        auto start = std::partition_point(trace_events.begin(), trace_events.end(),
            [&](const TraceEvent& e) { return e.at.order < first->start.order; });
        for (auto it = start; it != trace_events.end(); ++it)
            if (it->request >= from)
                events[it->request].push_back({ { "name", it->name },
                    { "network", it->network ? json(network_word(*it->network)) : json() },
                    { "at", stamp_json(it->at) }, { "args", args_json(*it) } });
    }
    for (auto it = all.rbegin(); it != all.rend() && it->id >= from; ++it) {
        auto found = events.find(it->id);
        requests.push_back(request_json(*it, found == events.end() ? json::array() : std::move(found->second)));
    }
    return { { "version", trace->version() }, { "total", all.end_index() }, { "requests", std::move(requests) } };
}

json DownloadsView::view(const Trace* trace, const std::filesystem::path& data_folder)
{
    if (trace) {
        // Only the events recorded since the last look are read; the newest `kept` of each kind are kept.
        const auto& events = trace->events();
        // If the window has moved on, say from position 10 to a first event at 25, reading resumes
        // at 25.
        for (read_ = std::max(read_, events.first_index()); read_ < events.end_index(); ++read_) {
            const auto& event = events.at(read_);
            if (event.kind != TraceKind::Download)
                continue;
            auto entry = args_json(event);
            entry["at"] = stamp_json(event.at);
            // Every download event not named "http" goes to the writes.
            auto& list = event.name == "http" ? requests_ : writes_;
            list.push_back(std::move(entry));
            if (list.size() > kept)
                list.pop_front();
        }
    }
    nlohmann::json files = json::array();
    std::error_code ec;
    // Listed afresh on each call. A folder that can't be opened gives an empty list, not an
    // exception.
    for (std::filesystem::directory_iterator it(data_folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Dot names include the temporary files DiskDataFolder writes before renaming them.
        if (!it->is_regular_file(ec) || it->path().filename().string().starts_with("."))
            continue;
        files.push_back({ { "name", it->path().filename().string() }, { "bytes", it->file_size(ec) } });
    }
    std::sort(files.begin(), files.end(), [](const json& a, const json& b) { return a["name"] < b["name"]; });
    auto array_of = [](const std::deque<json>& entries) {
        auto out = json::array();
        for (const auto& entry : entries)
            out.push_back(entry);
        return out;
    };
    return { { "requests", array_of(requests_) }, { "writes", array_of(writes_) }, { "files", std::move(files) } };
}

json downloads_json(const Trace* trace, const std::filesystem::path& data_folder)
{
    // A new view starts at position zero, so each call reads the trace's whole window again.
    return DownloadsView().view(trace, data_folder);
}

}
