#include <pitstop/simulation/ChromeTrace.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/Log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace pitstop {

namespace {

using nlohmann::json;

enum Process { Requests = 1, Networks = 2, Game = 3 };
enum GameLane { RunLane = 1, PhaseLane = 2, RewardLane = 3, DownloadLane = 4 };

// Whole nanoseconds, so a time or a duration prints as its digits and not as the noise of binary fractions.
double to_ns_grid(double micros) { return std::round(micros * 1e3) / 1e3; }

double micros(const TraceStamp& at) { return to_ns_grid(at.real_time * 1e6); }

int network_lane(AdNetwork network) { return static_cast<int>(network) + 1; }

json args_of(const std::vector<std::pair<std::string, std::string>>& args)
{
    json out = json::object();
    for (const auto& [key, value] : args)
        out[key] = value;
    return out;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

json metadata(const char* what, int pid, int tid, json args)
{
    json e { { "ph", "M" }, { "name", what }, { "pid", pid }, { "args", std::move(args) } };
    if (tid)
        e["tid"] = tid;
    return e;
}

json instant(std::string cat, std::string name, double ts, int pid, int tid, json args, const char* scope = "t")
{
    return { { "ph", "i" }, { "cat", std::move(cat) }, { "name", std::move(name) }, { "ts", ts }, { "pid", pid },
        { "tid", tid }, { "s", scope }, { "args", std::move(args) } };
}

json span(std::string cat, std::string name, double ts, double end, int pid, int tid, json args)
{
    return { { "ph", "X" }, { "cat", std::move(cat) }, { "name", std::move(name) }, { "ts", ts },
        { "dur", to_ns_grid(std::max(0.0, end - ts)) }, { "pid", pid }, { "tid", tid }, { "args", std::move(args) } };
}

class Writer {
public:
    explicit Writer(const Trace& trace) : trace_(trace)
    {
        for (const auto& r : trace.requests())
            end_ = std::max({ end_, micros(r.start), micros(r.end) });
        for (const auto& e : trace.events())
            end_ = std::max(end_, micros(e.at));
        end_ = std::max(end_, micros(trace.now()));
    }

    json write()
    {
        lanes();
        for (const auto& r : trace_.requests())
            request(r);
        for (const auto& e : trace_.events())
            event(e);
        close_phase(end_);
        return { { "traceEvents", std::move(events_) }, { "displayTimeUnit", "ms" } };
    }

private:
    int label_lane(const std::string& label)
    {
        auto [it, added] = labels_.try_emplace(label, static_cast<int>(labels_.size()) + 1);
        if (added) {
            events_.push_back(metadata("thread_name", Requests, it->second, { { "name", label } }));
            events_.push_back(metadata("thread_sort_index", Requests, it->second, { { "sort_index", it->second } }));
        }
        return it->second;
    }

    void lanes()
    {
        const std::pair<int, const char*> processes[] = { { Requests, "Ad requests" }, { Networks, "Ad networks" },
            { Game, "Game" } };
        for (auto [pid, name] : processes) {
            events_.push_back(metadata("process_name", pid, 0, { { "name", name } }));
            events_.push_back(metadata("process_sort_index", pid, 0, { { "sort_index", pid } }));
        }
        for (auto network : { AdNetwork::AdMob, AdNetwork::Unity, AdNetwork::AppLovin, AdNetwork::Chartboost,
                 AdNetwork::GameServices })
            events_.push_back(metadata("thread_name", Networks, network_lane(network), { { "name", network_word(network) } }));
        const std::pair<int, const char*> game[] = { { RunLane, "run" }, { PhaseLane, "phases" },
            { RewardLane, "rewards and purchases" }, { DownloadLane, "downloads" } };
        for (auto [tid, name] : game)
            events_.push_back(metadata("thread_name", Game, tid, { { "name", name } }));
    }

    void request(const AdRequest& r)
    {
        const int tid = label_lane(r.label);
        const double start = micros(r.start);
        const double end = r.finished ? micros(r.end) : end_;
        json args { { "id", r.id }, { "system", system_word(r.system) }, { "order", joined(r.order) },
            { "outcome", !r.finished ? "open" : r.shown_by ? "shown" : "none" },
            { "frame", std::to_string(r.start.frame) }, { "game time", format_number(std::round(r.start.game_time * 1e6) / 1e6) } };
        if (r.shown_by)
            args["shown by"] = network_word(*r.shown_by);
        if (r.finished && !r.shown_by)
            args["why"] = r.why_none;
        events_.push_back(span("request", r.label, start, end, Requests, tid, std::move(args)));
        for (const auto& s : r.steps) {
            std::string name(network_word(s.network));
            name += " " + (s.question.empty() ? s.action : s.question);
            json step_args { { "request", r.id }, { "network", network_word(s.network) },
                { "question", s.question }, { "answer", s.answer }, { "action", s.action }, { "format", s.format } };
            if (!s.world.empty())
                step_args["world"] = s.world;
            events_.push_back(instant("step", std::move(name), micros(s.at), Requests, tid, std::move(step_args)));
        }
        if (!r.finished)
            return;
        if (r.shown_by)
            events_.push_back(instant("outcome", "shown by " + std::string(network_word(*r.shown_by)), end, Requests, tid,
                { { "request", r.id }, { "shown by", network_word(*r.shown_by) } }));
        else
            events_.push_back(instant("outcome", "nothing shown", end, Requests, tid, { { "request", r.id }, { "why", r.why_none } }));
    }

    void event(const TraceEvent& e)
    {
        const double ts = micros(e.at);
        json args = args_of(e.args);
        switch (e.kind) {
        case TraceKind::Sdk:
        case TraceKind::Setup: {
            const int tid = network_lane(e.network.value_or(AdNetwork::GameServices));
            if (e.kind == TraceKind::Sdk) {
                args["request"] = e.request;
                screen(e, ts, tid);
            }
            events_.push_back(instant(e.kind == TraceKind::Sdk ? "sdk" : "setup", e.name, ts, Networks, tid, std::move(args)));
            return;
        }
        case TraceKind::Reward:
        case TraceKind::Purchase:
            events_.push_back(instant(e.kind == TraceKind::Reward ? "reward" : "purchase", e.name, ts, Game, RewardLane,
                std::move(args)));
            return;
        case TraceKind::Download:
            if (e.name == "http") {
                // Downloads overlap, so each is an async span of its own rather than a slice of one lane.
                double duration = parse_finite(args.value("duration", std::string("0"))).value_or(0) * 1e6;
                json begin { { "ph", "b" }, { "cat", "download" }, { "name", "http" }, { "id", ++downloads_ },
                    { "ts", to_ns_grid(ts - duration) }, { "pid", Game }, { "tid", DownloadLane }, { "args", args } };
                json finish { { "ph", "e" }, { "cat", "download" }, { "name", "http" }, { "id", downloads_ }, { "ts", ts },
                    { "pid", Game }, { "tid", DownloadLane }, { "args", json::object() } };
                events_.push_back(std::move(begin));
                events_.push_back(std::move(finish));
            } else {
                events_.push_back(instant("download", e.name, ts, Game, DownloadLane, std::move(args)));
            }
            return;
        case TraceKind::Run:
            if (e.name == "phase") {
                close_phase(ts);
                phase_ = { args.value("name", std::string()), ts };
            }
            // An app start or restart is marked across every lane.
            const bool global = e.name == "app start" || e.name == "restart";
            events_.push_back(instant("run", e.name, ts, Game, RunLane, std::move(args), global ? "g" : "t"));
            return;
        }
    }

    // An ad on screen: a slice of its network's lane from "opened" to "closed".
    void screen(const TraceEvent& e, double ts, int tid)
    {
        std::string format;
        for (const auto& [key, value] : e.args)
            if (key == "format")
                format = value;
        auto key = std::make_pair(tid, format);
        if (e.name == "opened") {
            opened_[key] = { e.request, ts };
        } else if (e.name == "closed") {
            auto it = opened_.find(key);
            if (it == opened_.end())
                return;
            events_.push_back(span("screen", format + " on screen", it->second.second, ts, Networks, tid,
                { { "request", it->second.first }, { "format", format } }));
            opened_.erase(it);
        }
    }

    void close_phase(double ts)
    {
        if (phase_)
            events_.push_back(span("phase", phase_->first, phase_->second, ts, Game, PhaseLane, json::object()));
        phase_.reset();
    }

    const Trace& trace_;
    double end_ = 0;
    json events_ = json::array();
    std::map<std::string, int> labels_;
    std::map<std::pair<int, std::string>, std::pair<int, double>> opened_;
    std::optional<std::pair<std::string, double>> phase_;
    int downloads_ = 0;
};

}

json chrome_trace_json(const Trace& trace) { return Writer(trace).write(); }

Result<void> write_chrome_trace(const Trace& trace, OutputFile& file)
{
    // Texts from the outside world (URLs, error messages) may hold invalid UTF-8; they are replaced, not fatal.
    auto written = file.write(chrome_trace_json(trace).dump(-1, ' ', false, json::error_handler_t::replace) + '\n');
    auto closed = file.close();
    return written ? closed : written;
}

Result<void> write_chrome_trace(const Trace& trace, const std::filesystem::path& file)
{
    auto out = OutputFile::open("trace", file);
    if (!out)
        return Error { out.error() };
    return write_chrome_trace(trace, *out);
}

}
