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
// Thread rules: main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
    Download, // "http" (one request) and "cache write"
    Run,      // "app start", "restart", "scene load", "phase", "command"
};

struct TraceEvent {
    TraceKind kind = TraceKind::Run;
    std::optional<AdNetwork> network;
    int request = 0; // the ad request this event answers, 0 when none
    std::string name;
    std::vector<std::pair<std::string, std::string>> args; // ordered, as written
    TraceStamp at;   // set by Trace::event
};

class Trace {
public:
    void set_clock(std::int64_t frame, double game_time, double real_time);
    const TraceStamp& now() const { return now_; }

    // Whether a network's ad of a format is ready, as the (simulated) world knows it now; nullopt when it
    // cannot tell. Asked for every question a request records.
    using WorldAnswer = std::function<std::optional<bool>(AdNetwork network, std::string_view format)>;
    void set_world_answer(WorldAnswer world) { world_ = std::move(world); }

    int begin_request(std::string label, AdSystem system, std::vector<std::string> order);
    void step(int request, AdNetwork network, std::string question, std::string answer, std::string action,
        std::string format = {});
    // The order is known only once the flow reaches its networks (the remote order of a game-end walk).
    void set_order(int request, std::vector<std::string> order);
    void shown(int request, AdNetwork network);
    void nothing_shown(int request, std::string why);
    void event(TraceEvent event);

    const std::vector<AdRequest>& requests() const { return requests_; }
    const std::vector<TraceEvent>& events() const { return events_; }
    const AdRequest* request(int id) const;
    // The newest request with this label, or null.
    const AdRequest* latest(std::string_view label) const;
    // The newest request that acted on this network (show, load or cache), or 0: the request an SDK
    // callback of that network answers.
    int acting_on(AdNetwork network) const;
    // Counts every change, so a viewer can tell cheaply whether anything happened since it last looked.
    std::uint64_t version() const { return version_; }

private:
    AdRequest* find(int id);
    TraceStamp stamp() { auto at = now_; at.order = ++records_; return at; }

    std::vector<AdRequest> requests_;
    std::vector<TraceEvent> events_;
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
