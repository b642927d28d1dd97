#pragma once
// A check that holds a session against a small model of what the game's rules make happen, beside the
// invariants' bookkeeping. A model is written from the rules alone: it never calls the game's components or
// shares their code, and it learns from the trace, the store and the scene's settings only.
//
//   class VideoRewardModel : public RuleModel { ... };
//   model.on_event(sim, event);   // every new trace event, once, in order
//   model.on_store(sim);          // after the store was asked to write (accepted or refused)
//   if (auto evidence = model.take_failure()) ...
//
// Models read the trace one new event at a time and keep their own state, so they never look back at events
// already seen.

#include <pitstop/services/Trace.h>
#include <pitstop/engine/Forward.h>
#include <pitstop/services/Forward.h>
#include <pitstop/simulation/Forward.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pitstop {

class RuleModel {
public:
    explicit RuleModel(std::string name) : name_(std::move(name)) {}
    virtual ~RuleModel() = default;

    const std::string& name() const { return name_; }

    // The store as the session starts, or after the scenario changed it directly: the model's new start.
    virtual void on_rebase(Simulation&) {}
    virtual void on_event(Simulation&, const TraceEvent&) {}
    // A request that has just finished (shown, or nothing shown).
    virtual void on_request(Simulation&, const AdRequest&) {}
    virtual void on_store(Simulation&) {}
    // After every frame and restart, once the new events were read.
    virtual void on_frame(Simulation&) {}

    std::optional<std::string> take_failure() { return std::exchange(failure_, std::nullopt); }

protected:
    void fail(std::string evidence)
    {
        if (!failure_)
            failure_ = std::move(evidence);
    }

private:
    std::string name_;
    std::optional<std::string> failure_;
};

// The text of an event's argument, empty when absent; its whole number, nullopt when absent or not one.
std::string trace_arg(const TraceEvent& e, std::string_view name);
std::optional<std::int64_t> trace_number(const TraceEvent& e, std::string_view name);

// A stored int array in the packed form (tag byte 1, then little-endian int32s, as Base64 text), decoded by
// the model itself: nullopt when the key holds anything else.
std::optional<std::vector<int>> stored_int_array(const PrefStore& store, std::string_view key);

// A setting of the first placed component of this type (active or not), as the scene gave it; nullopt when
// no such component is placed.
std::optional<nlohmann::json> scene_setting(const Engine& engine, std::string_view type, std::string_view field);

// Settings of one component type, kept once seen: a model reads an event after the frame that made it, by
// when the scene (or the whole app run) may be gone. `look` reads them again when the type is placed.
class SceneSettings {
public:
    SceneSettings(std::string type, std::vector<std::string> fields) : type_(std::move(type)), fields_(std::move(fields)) {}
    void look(const Engine& engine);
    // The field as last seen; nullopt while the type was never seen placed.
    std::optional<nlohmann::json> get(std::string_view field) const;

private:
    std::string type_;
    std::vector<std::string> fields_;
    std::optional<nlohmann::json> seen_; // field name -> value
};
// The records a scenario's `call` made: an operation the player cannot reach, which the models of the game's
// flows leave alone. Fed every event; asked with a record's start.
class ScenarioCalls {
public:
    void on_event(const TraceEvent& e);
    bool made(const TraceStamp& start) const { return start.order > from_ && start.order < to_; }

private:
    std::uint64_t from_ = 0, to_ = 0; // the last call's records lie between these (to_ open while it runs)
};

// A text as a JSON string, for evidence (bytes that are not UTF-8 shown replaced).
std::string json_text(std::string_view text);

// The questions a request asked, in order, and whether each found its network ready: the world's answer
// where it gave one, else the component's own.
std::vector<const TraceStep*> questions(const AdRequest& r);
inline std::string_view readiness(const TraceStep& s) { return s.world.empty() ? s.answer : s.world; }
inline bool found_ready(const TraceStep& s) { return readiness(s) == "yes"; }

// Whether a placement's flow reached its placement's rules: it ended shown, or with nothing shown for a
// reason given after the probe answered yes ("held back", "nobody ready", an error), not before it.
bool reached_placement_rules(const AdRequest& r);

std::vector<std::int64_t> whole_numbers(const nlohmann::json& list);

std::string list_text(const std::vector<int>& values);

}
