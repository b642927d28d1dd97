#include <pitstop/inspector/TraceViews.h>

#include <pitstop/services/Trace.h>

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
    for (const auto& [key, value] : event.args)
        args[key] = value;
    return args;
}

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
    if (!trace)
        return { { "version", 0 }, { "total", 0 }, { "requests", std::move(requests) } };
    // The events of the requests asked for, in one pass over the trace's events.
    std::map<int, json> events;
    for (const auto& event : trace->events())
        if (event.request >= from)
            events[event.request].push_back({ { "name", event.name },
                { "network", event.network ? json(network_word(*event.network)) : json() },
                { "at", stamp_json(event.at) }, { "args", args_json(event) } });
    const auto& all = trace->requests();
    for (auto it = all.rbegin(); it != all.rend() && it->id >= from; ++it) {
        auto found = events.find(it->id);
        requests.push_back(request_json(*it, found == events.end() ? json::array() : std::move(found->second)));
    }
    return { { "version", trace->version() }, { "total", all.size() }, { "requests", std::move(requests) } };
}

json downloads_json(const Trace* trace, const std::filesystem::path& data_folder)
{
    json requests = json::array();
    json writes = json::array();
    if (trace)
        for (const auto& event : trace->events()) {
            if (event.kind != TraceKind::Download)
                continue;
            auto entry = args_json(event);
            entry["at"] = stamp_json(event.at);
            (event.name == "http" ? requests : writes).push_back(std::move(entry));
        }
    json files = json::array();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().filename().string().starts_with("."))
            continue;
        files.push_back({ { "name", it->path().filename().string() }, { "bytes", it->file_size(ec) } });
    }
    std::sort(files.begin(), files.end(), [](const json& a, const json& b) { return a["name"] < b["name"]; });
    return { { "requests", std::move(requests) }, { "writes", std::move(writes) }, { "files", std::move(files) } };
}

}
