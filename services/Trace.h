#pragma once
// The structured record kept beside the log: every ad request with the networks it asked and what came of
// it, the SDK events, rewards and purchases, downloads and the run's structure. QA reads it (the Chrome
// trace file, the inspector's waterfall, `expect request`); the explorer checks its invariants against it.
//
//   int id = trace.begin_request("Selection", AdSystem::Placement, {"chartboost", "admob", "unity"});
//   trace.step(id, AdNetwork::AdMob, "ready?", "no", "skip");
//   trace.step(id, AdNetwork::Unity, "ready?", "yes", "show");
//   trace.shown(id, AdNetwork::Unity);            // or trace.nothing_shown(id, "nobody ready")
//   trace.event({.kind = TraceKind::Sdk, .network = AdNetwork::Unity, .request = id, .name = "closed"});
//
// Times come from the frame clock (set_clock, as the engine sets the log's): `game_time` is scaled game
// seconds, `real_time` unscaled seconds since the app started, so the same session gives the same trace.
// The trace outlives an app restart, as the log does; request ids keep counting across restarts.
//
// Memory is bounded: the trace holds the newest `TraceLimits::requests` requests and `TraceLimits::events`
// events (a host sets them; the defaults hold about an hour of the bundled game's play, a megabyte or two). What
// leaves the window is handed to the listeners first (the trace file's writer, the summary's running
// totals), then counted in `requests().dropped()` and `events().dropped()`. A host that wants no trace at
// all gives its components none (`Services::trace` null): every recording call then does nothing.
//
// Reading, without rescans:
//   - requests() and events() are windows (base/RecentWindow.h) numbered from 0 in recording order; a
//     request's number is its id - 1. A reader keeps `end_index()` as its cursor and next time reads from
//     max(cursor, first_index()): what is new, whatever the session's length.
//   - request(id), latest(label), acting_on(network), open_requests() and version() cost the same at any
//     length of session.
//   - A TraceListener sees each event as it is recorded, each request as it begins and as it leaves the
//     window (or, for those still held when the run ends, whatever its reader does with `requests()`).
// Thread rules: main thread only.

#include <pitstop/base/RecentWindow.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pitstop {

enum class AdSystem { Server, Placement, Direct, Store };
enum class AdNetwork { AdMob, Unity, AppLovin, Chartboost, GameServices };

// The word scenarios and the trace file use: "admob", "unity", "applovin", "chartboost", "games";
// "server", "placement", "direct", "store".
std::string_view network_word(AdNetwork network);
std::optional<AdNetwork> network_from_word(std::string_view word);
std::string_view system_word(AdSystem system);

struct TraceStamp {
    std::int64_t frame = 0;
    double game_time = 0;
    double real_time = 0;
    // The record's place among all records of the trace (from 1): what came first within one frame.
    std::uint64_t order = 0;
};

struct TraceStep {
    AdNetwork network = AdNetwork::AdMob;
    std::string question; // "ready?", "cached?", "loaded?"
    std::string answer;   // "yes", "no", or the SDK's own word
    std::string action;   // "show", "load", "cache", "skip"
    TraceStamp at;
    std::string format;   // "banner", "interstitial", "video", "rewarded"; empty when the step does not say
    // For a question: the simulated world's own answer at that moment ("yes", "no"), which the answer the
    // component recorded may not be (a belief kept from earlier); empty where no world answers.
    std::string world;
};

struct AdRequest {
    int id = 0;
    std::string label;           // "MainMenu", "ShowStaticAd", ...
    AdSystem system = AdSystem::Placement;
    std::vector<std::string> order; // the network words in the order the request considered them
    TraceStamp start;
    std::vector<TraceStep> steps;
    bool finished = false;
    std::optional<AdNetwork> shown_by; // set when a network showed the ad
    std::string why_none;              // when finished and nothing was shown: "nobody ready", "offline", ...
    TraceStamp end;
};

enum class TraceKind {
    Sdk,      // an SDK event: "loaded", "failed to load", "opened", "closed", "reward", "failed to show"
    Setup,    // a network's set-up: "initialised", "ids"
    Reward,   // "credited", "pending", "paid from pending"
    Purchase, // "gun bought"
    Download, // "http" (one request: url, status, bytes, duration, error, digest, body) and "cache write"
    Run,      // "app start", "restart", "scene load", "phase", "command"
    Audio,    // the game's sound: "volume", "audio pause"
};

struct TraceEvent {
    TraceKind kind = TraceKind::Run;
    std::optional<AdNetwork> network;
    int request = 0; // the ad request this event answers, 0 when none
    std::string name;
    std::vector<std::pair<std::string, std::string>> args; // ordered, as written
    TraceStamp at;   // set by Trace::event
};

struct TraceLimits {
    std::size_t requests = 500;   // requests held in memory
    std::size_t events = 5'000;   // events held in memory
    // A completed download's body is kept in its "http" event (as "body") when it is text of at most this
    // many bytes, so a reader can judge what the game made of the document it was served; pictures and
    // larger bodies are kept only as their digest.
    std::size_t document_bytes = 256 * 1024;
};

// Told of what the trace records, as it records it (the streamed trace file, running totals). A listener
// must not record into the trace it listens to.
class TraceListener {
public:
    virtual ~TraceListener() = default;
    virtual void request_begun(const AdRequest&) { }
    virtual void event_recorded(const TraceEvent&) { }
    // The request is pushed out of the window, finished or not, with everything it will ever hold.
    virtual void request_leaving(const AdRequest&) { }
};

class Trace {
public:
    explicit Trace(TraceLimits limits = {});
    void set_limits(TraceLimits limits);
    const TraceLimits& limits() const { return limits_; }
    // Listeners are told in the order they were added; one that goes away removes itself first.
    void add_listener(TraceListener& listener);
    void remove_listener(TraceListener& listener);

    void set_clock(std::int64_t frame, double game_time, double real_time);
    const TraceStamp& now() const { return now_; }

    // Whether a network's ad of a format is ready, as the (simulated) world knows it now, for the ad system
    // asking (its placements may differ); nullopt when it cannot tell. Asked for every question a request
    // records.
    using WorldAnswer = std::function<std::optional<bool>(AdNetwork network, std::string_view format, AdSystem system)>;
    void set_world_answer(WorldAnswer world) { world_ = std::move(world); }

    int begin_request(std::string label, AdSystem system, std::vector<std::string> order);
    void step(int request, AdNetwork network, std::string question, std::string answer, std::string action,
        std::string format = {});
    // The order is known only once the flow reaches its networks (the remote order of a game-end walk).
    void set_order(int request, std::vector<std::string> order);
    void shown(int request, AdNetwork network);
    void nothing_shown(int request, std::string why);
    // Ends every request still open with `why` (the app quit under them).
    void close_open(const std::string& why);
    void event(TraceEvent event);

    const RecentWindow<AdRequest>& requests() const { return requests_; }
    const RecentWindow<TraceEvent>& events() const { return events_; }
    // The request with this id while the window holds it, or null.
    const AdRequest* request(int id) const;
    // The newest request with this label, or null (also when it has left the window).
    const AdRequest* latest(std::string_view label) const;
    // The newest request that acted on this network (show, load or cache), or 0: the request an SDK
    // callback of that network answers.
    int acting_on(AdNetwork network) const;
    // The ids of the requests begun and not finished, oldest first (a handful: flows end within seconds).
    const std::set<int>& open_requests() const { return open_; }
    // Counts every change, so a viewer can tell cheaply whether anything happened since it last looked.
    std::uint64_t version() const { return version_; }

private:
    AdRequest* find(int id);
    TraceStamp stamp() { auto at = now_; at.order = ++records_; return at; }
    void finish(AdRequest& request);
    void leave(const AdRequest& request);

    TraceLimits limits_;
    RecentWindow<AdRequest> requests_;
    RecentWindow<TraceEvent> events_;
    std::vector<TraceListener*> listeners_;
    std::set<int> open_;
    std::unordered_map<std::string, int> latest_;
    std::array<int, 5> acting_ {};
    TraceStamp now_;
    std::uint64_t version_ = 0;
    std::uint64_t records_ = 0;
    WorldAnswer world_;
};

// Records an event when there is a trace to record it in.
inline void record_event(Trace* trace, TraceEvent event)
{
    if (trace)
        trace->event(std::move(event));
}

// One request as a component records it. Every call does nothing without a trace, so components work the
// same whether or not anybody keeps one.
//
//   request_ = RequestTrace::begin(services().trace, "Pause", AdSystem::Placement, {"unity", "applovin", "admob"});
//   if (request_.ask(AdNetwork::Unity, "ready?", unity.is_ready(), "show", "skip", "interstitial")) ...
//   request_.shown(AdNetwork::Unity);
//   request_.none("nobody ready");   // no effect once the request has finished
class RequestTrace {
public:
    RequestTrace() = default;
    static RequestTrace begin(Trace* trace, std::string label, AdSystem system, std::vector<std::string> order = {});

    // Records the question with its answer and the action each answer leads to; returns the answer.
    bool ask(AdNetwork network, std::string question, bool answer, std::string if_yes, std::string if_no = "skip",
        std::string format = {});
    void step(AdNetwork network, std::string question, std::string answer, std::string action, std::string format = {});
    void set_order(std::vector<std::string> order);
    void shown(AdNetwork network);
    void none(std::string why);

    int id() const { return id_; }
    // True while the request has begun and not yet finished.
    bool open() const;

private:
    Trace* trace_ = nullptr;
    int id_ = 0;
};

}
