/*
 * Turns a recorded trace into Chrome trace-event JSON, written piece by piece while the run goes
 * on. ChromeTraceWriter listens to the trace: events pass to the Emitter as they are recorded, and
 * a request passes when it leaves the trace's window or when finish() writes those remaining. The
 * Emitter appends the JSON text to a buffer owned by the output writer and remembers only lanes,
 * open ads and the current phase. finish() has to be called to end the JSON, as the destructor
 * only stops listening. The free functions at the end do all this for an existing trace.
 */
#include <pitstop/simulation/ChromeTrace.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/Log.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace pitstop {

namespace {

using nlohmann::json;

// These are the pids of the output: the viewer shows each as a process with its lanes as threads.
enum Process { Requests = 1, Networks = 2, Game = 3 };
// Lanes count from 1 because metadata() takes a tid of 0 to mean the whole process.
enum GameLane { RunLane = 1, PhaseLane = 2, RewardLane = 3, DownloadLane = 4 };

// Whole nanoseconds, so a time or a duration prints as its digits and not as the noise of binary fractions.
double to_ns_grid(double micros) { return std::round(micros * 1e3) / 1e3; }

// Trace-event times are in microseconds, while stamps hold seconds: 0.1234567891 s becomes
// 123456.789.
double micros(const TraceStamp& at) { return to_ns_grid(at.real_time * 1e6); }

// The added 1 keeps an enumerator of value 0 away from tid 0, which metadata() leaves out.
int network_lane(AdNetwork network) { return static_cast<int>(network) + 1; }

// Values stay text, and when a key is repeated the last value wins.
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

// The scope sets how far the viewer draws the mark: "t" for its own lane, "g" across all of them.
json instant(std::string cat, std::string name, double ts, int pid, int tid, json args, const char* scope = "t")
{
    return { { "ph", "i" }, { "cat", std::move(cat) }, { "name", std::move(name) }, { "ts", ts }, { "pid", pid },
        { "tid", tid }, { "s", scope }, { "args", std::move(args) } };
}

json span(std::string cat, std::string name, double ts, double end, int pid, int tid, json args)
{
    // An end before the start gives a duration of 0 rather than a negative one.
    return { { "ph", "X" }, { "cat", std::move(cat) }, { "name", std::move(name) }, { "ts", ts },
        { "dur", to_ns_grid(std::max(0.0, end - ts)) }, { "pid", pid }, { "tid", tid }, { "args", std::move(args) } };
}

}

// The file's text is made one trace event at a time and handed to `out`, so nothing of the size of the file
// is ever held: each event as it is recorded, each request once it has everything it will hold.
class ChromeTraceWriter::Emitter {
public:
    explicit Emitter(std::string& out) : out_(out)
    {
        out_ += "{\"traceEvents\":[";
        lanes();
    }

    void close(double end_of_trace)
    {
        // A phase is normally closed by the next one, so the last has to be ended here, before the
        // array is closed.
        close_phase(end_of_trace);
        out_ += "\n],\"displayTimeUnit\":\"ms\"}\n";
    }

private:
    void emit(const json& e)
    {
        // Texts from the outside world (URLs, error messages) may hold invalid UTF-8; they are replaced, not
        // fatal.
        out_ += first_ ? "\n" : ",\n";
        // An indent of -1 keeps each event on one line.
        out_ += e.dump(-1, ' ', false, json::error_handler_t::replace);
        // The comma goes before each event but the first, so the array can be closed at any point
        // without a trailing comma.
        first_ = false;
    }

    int label_lane(const std::string& label)
    {
        // The size is read before the insertion, so labels get lanes 1, 2, 3 in order of first
        // appearance. The lane's name is written just then, as labels are not known in advance.
        auto [it, added] = labels_.try_emplace(label, static_cast<int>(labels_.size()) + 1);
        if (added) {
            emit(metadata("thread_name", Requests, it->second, { { "name", label } }));
            emit(metadata("thread_sort_index", Requests, it->second, { { "sort_index", it->second } }));
        }
        return it->second;
    }

    void lanes()
    {
        const std::pair<int, const char*> processes[] = { { Requests, "Ad requests" }, { Networks, "Ad networks" },
            { Game, "Game" } };
        for (auto [pid, name] : processes) {
            emit(metadata("process_name", pid, 0, { { "name", name } }));
            emit(metadata("process_sort_index", pid, 0, { { "sort_index", pid } }));
        }
        for (auto network : { AdNetwork::AdMob, AdNetwork::Unity, AdNetwork::AppLovin, AdNetwork::Chartboost,
                 AdNetwork::GameServices })
            emit(metadata("thread_name", Networks, network_lane(network), { { "name", network_word(network) } }));
        const std::pair<int, const char*> game[] = { { RunLane, "run" }, { PhaseLane, "phases" },
            { RewardLane, "rewards and purchases" }, { DownloadLane, "downloads" } };
        for (auto [tid, name] : game)
            emit(metadata("thread_name", Game, tid, { { "name", name } }));
    }

public:
    void request(const AdRequest& r, double end_of_trace)
    {
        const int tid = label_lane(r.label);
        const double start = micros(r.start);
        // An unfinished request is drawn up to the time passed in, with the outcome "open" and no
        // outcome mark after its steps.
        const double end = r.finished ? micros(r.end) : end_of_trace;
        // Outcome has three values: "open" while unfinished, "shown" when a network showed an ad,
        // and "none" when it finished without one. Game time is rounded to a millionth of a second
        // before it is printed.
        json args { { "id", r.id }, { "system", system_word(r.system) }, { "order", joined(r.order) },
            { "outcome", !r.finished ? "open" : r.shown_by ? "shown" : "none" },
            { "frame", std::to_string(r.start.frame) }, { "game time", format_number(std::round(r.start.game_time * 1e6) / 1e6) } };
        if (r.shown_by)
            args["shown by"] = network_word(*r.shown_by);
        if (r.finished && !r.shown_by)
            args["why"] = r.why_none;
        emit(span("request", r.label, start, end, Requests, tid, std::move(args)));
        for (const auto& s : r.steps) {
            std::string name(network_word(s.network));
            // A step that asked no question is named by its action instead.
            name += " " + (s.question.empty() ? s.action : s.question);
            json step_args { { "request", r.id }, { "network", network_word(s.network) },
                { "question", s.question }, { "answer", s.answer }, { "action", s.action }, { "format", s.format } };
            if (!s.world.empty())
                step_args["world"] = s.world;
            emit(instant("step", std::move(name), micros(s.at), Requests, tid, std::move(step_args)));
        }
        if (!r.finished)
            return;
        if (r.shown_by)
            emit(instant("outcome", "shown by " + std::string(network_word(*r.shown_by)), end, Requests, tid,
                { { "request", r.id }, { "shown by", network_word(*r.shown_by) } }));
        else
            emit(instant("outcome", "nothing shown", end, Requests, tid, { { "request", r.id }, { "why", r.why_none } }));
    }

    void event(const TraceEvent& e)
    {
        const double ts = micros(e.at);
        json args = args_of(e.args);
        switch (e.kind) {
        case TraceKind::Sdk:
        case TraceKind::Setup: {
            // An event that names no network goes to the game services lane, so it still has a
            // lane that lanes() has named.
            const int tid = network_lane(e.network.value_or(AdNetwork::GameServices));
            if (e.kind == TraceKind::Sdk) {
                args["request"] = e.request;
                screen(e, ts, tid);
            }
            emit(instant(e.kind == TraceKind::Sdk ? "sdk" : "setup", e.name, ts, Networks, tid, std::move(args)));
            return;
        }
        case TraceKind::Reward:
        case TraceKind::Purchase:
            emit(instant(e.kind == TraceKind::Reward ? "reward" : "purchase", e.name, ts, Game, RewardLane,
                std::move(args)));
            return;
        case TraceKind::Download:
            if (e.name == "http") {
                // Downloads overlap, so each is an async span of its own rather than a slice of one lane.
                double duration = parse_finite(args.value("duration", std::string("0"))).value_or(0) * 1e6;
                // The viewer pairs begin and end by category and id, so the counter is raised here
                // and used unchanged for the end event.
                json begin { { "ph", "b" }, { "cat", "download" }, { "name", "http" }, { "id", ++downloads_ },
                    { "ts", to_ns_grid(ts - duration) }, { "pid", Game }, { "tid", DownloadLane }, { "args", args } };
                json finish { { "ph", "e" }, { "cat", "download" }, { "name", "http" }, { "id", downloads_ }, { "ts", ts },
                    { "pid", Game }, { "tid", DownloadLane }, { "args", json::object() } };
                emit(std::move(begin));
                emit(std::move(finish));
            } else {
                emit(instant("download", e.name, ts, Game, DownloadLane, std::move(args)));
            }
            return;
        case TraceKind::Run:
            if (e.name == "phase") {
                // The old phase is written before phase_ is overwritten, so phases follow one
                // another without overlap.
                close_phase(ts);
                phase_ = { args.value("name", std::string()), ts };
            }
            // An app start or restart is marked across every lane.
            const bool global = e.name == "app start" || e.name == "restart";
            emit(instant("run", e.name, ts, Game, RunLane, std::move(args), global ? "g" : "t"));
            return;
        }
    }

private:
    // An ad on screen: a slice of its network's lane from "opened" to "closed".
    void screen(const TraceEvent& e, double ts, int tid)
    {
        std::string format;
        for (const auto& [key, value] : e.args)
            if (key == "format")
                format = value;
        // Ads are paired by network lane and format, so two formats of one network can be on
        // screen together. A second "opened" for the same pair replaces the first.
        auto key = std::make_pair(tid, format);
        if (e.name == "opened") {
            opened_[key] = { e.request, ts };
        } else if (e.name == "closed") {
            auto it = opened_.find(key);
            // A "closed" whose opening was not recorded has no start time, so no slice is written
            // for it.
            if (it == opened_.end())
                return;
            emit(span("screen", format + " on screen", it->second.second, ts, Networks, tid,
                { { "request", it->second.first }, { "format", format } }));
            opened_.erase(it);
        }
    }

    void close_phase(double ts)
    {
        if (phase_)
            emit(span("phase", phase_->first, phase_->second, ts, Game, PhaseLane, json::object()));
        phase_.reset();
    }

    std::string& out_;
    bool first_ = true;
    std::map<std::string, int> labels_;
    // Network lane and format, mapped to the request's id and the opening time in microseconds.
    std::map<std::pair<int, std::string>, std::pair<int, double>> opened_;
    std::optional<std::pair<std::string, double>> phase_;
    int downloads_ = 0;
};

// The emitter keeps a reference to the text inside out_, so out_ has to be initialised before
// emitter_ and outlive it. Listening begins after the replay, so the recorded events are written
// first and once.
ChromeTraceWriter::ChromeTraceWriter(Trace& trace, PieceWriter out)
    : trace_(&trace), out_(std::move(out)), emitter_(std::make_unique<Emitter>(out_.text()))
{
    // What the trace recorded before the writer came is written first; the requests it holds wait, as every
    // request does, until they leave the window or the writer finishes.
    for (const auto& e : trace.events())
        emitter_->event(e);
    out_.wrote();
    trace.add_listener(*this);
}

ChromeTraceWriter::ChromeTraceWriter(Trace& trace, OutputFile& file) : ChromeTraceWriter(trace, PieceWriter(file)) { }

ChromeTraceWriter::ChromeTraceWriter(Trace& trace, std::ostream& out)
    : ChromeTraceWriter(trace, PieceWriter(out, "the trace could not be written"))
{
}

ChromeTraceWriter::~ChromeTraceWriter()
{
    if (trace_)
        trace_->remove_listener(*this);
}

void ChromeTraceWriter::event_recorded(const TraceEvent& e)
{
    emitter_->event(e);
    out_.wrote();
}

void ChromeTraceWriter::request_leaving(const AdRequest& r)
{
    // A request that leaves while still unfinished is drawn up to the present moment.
    emitter_->request(r, micros(trace_->now()));
    out_.wrote();
}

Result<void> ChromeTraceWriter::finish()
{
    // A second call writes nothing and reports success, since trace_ is cleared by the first.
    if (!trace_)
        return {};
    trace_->remove_listener(*this);
    const double end = micros(trace_->now());
    // Only requests still in the window are left; those that left it were written by
    // request_leaving. They have to come before close(), which ends the array.
    for (const auto& r : trace_->requests()) {
        emitter_->request(r, end);
        out_.wrote();
    }
    emitter_->close(end);
    trace_ = nullptr;
    return out_.close();
}

json chrome_trace_json(const Trace& trace)
{
    std::ostringstream text;
    // The writer registers itself as a listener and so needs a trace it can change; finish() takes
    // the registration off again. The stream is declared first so that it outlives the writer.
    ChromeTraceWriter writer(const_cast<Trace&>(trace), text);
    (void)writer.finish();
    return json::parse(text.str());
}

Result<void> write_chrome_trace(const Trace& trace, OutputFile& file)
{
    ChromeTraceWriter writer(const_cast<Trace&>(trace), file);
    return writer.finish();
}

Result<void> write_chrome_trace(const Trace& trace, const std::filesystem::path& file)
{
    auto out = OutputFile::open("trace", file);
    // If the file cannot be opened, its error is returned and no writer is made.
    if (!out)
        return Error { out.error() };
    return write_chrome_trace(trace, *out);
}

}
