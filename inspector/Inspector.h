#pragma once
// The main thread's side of the inspector: answers the API from the running Simulation, runs the page's
// commands through the scenario parser and runner, records them, and says how the clock should run. It is
// only ever called between frames.
//
//   Inspector inspector(sim, {.game = "game", .start_scene = "StartUp"});
//   inspector.play_line("serve /docs/a.json file docs/a.json", game_folder);  // set-up, recorded
//   queue.serve([&](const ApiRequest& r) { return inspector.handle(r); });
//   inspector.after_frames(n);    // the loop ran n frames on its own

#include <pitstop/base/Result.h>
#include <pitstop/inspector/ApiMessage.h>
#include <pitstop/inspector/CommandSession.h>
#include <pitstop/inspector/Recorder.h>
#include <pitstop/services/Forward.h>
#include <pitstop/simulation/Forward.h>
#include <pitstop/inspector/TraceViews.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pitstop {

enum class ClockMode { Paused, RealTime, Fast };

inline bool done(const CommandSession::Step& step) { return step.kind == CommandSession::Step::Kind::Done; }

struct InspectorSetup {
    std::filesystem::path game;  // the game folder: every file the API reads is inside it
    std::string start_scene;     // what "restart" loads again
};

class Inspector {
public:
    Inspector(Simulation& sim, InspectorSetup setup);

    ApiResponse handle(const ApiRequest& request);

    using Step = CommandSession::Step;

    // Runs one command line on behalf of the session itself (set-up, --scenario), relative to `base`;
    // recorded with its files made absolute when it was done. A line the parser refuses is Stopped.
    Step play_line(std::string_view line, const std::filesystem::path& base);

    void after_frames(long long n);
    ClockMode mode() const { return mode_; }
    bool quit_requested() const { return quit_; }

    // The change message the event stream sends after a frame.
    std::string change_message() const;
    // The recording, its files named from `folder` (where it will be saved; default: the game folder).
    std::string recording(const std::optional<std::filesystem::path>& folder = std::nullopt) const;
    const Recorder& recorder() const { return recorder_; }
    // Where the log crosses a restart, a phase or a scene load the session made: {line, "restart" |
    // "phase NAME" | "scene NAME"}, in order.
    const std::vector<std::pair<std::size_t, std::string>>& marks() const { return marks_; }

private:
    ApiResponse command(const std::string& body);
    ApiResponse clock(const std::string& body);
    Step run(const ScenarioCommand& command, const std::filesystem::path& base);
    void record_outcomes();
    std::vector<std::string> closing_lines() const;
    std::filesystem::path recording_folder(const std::optional<std::filesystem::path>& folder) const;
    ApiResponse recording_since(const std::string& from, const std::string* last,
        const std::optional<std::filesystem::path>& folder) const;
    nlohmann::json state() const;
    const Trace* trace() const;

    Simulation& sim_;
    InspectorSetup setup_;
    CommandSession session_;
    Recorder recorder_;
    DownloadsView downloads_;
    ClockMode mode_ = ClockMode::RealTime;
    bool quit_ = false;
    bool expect_requests_ = false; // the parser knows `expect request`
    std::vector<std::pair<std::size_t, std::string>> marks_;
    std::uint64_t trace_seen_ = 0;
    std::uint64_t requests_read_ = 0; // the trace's requests looked at once
    std::set<int> waiting_;           // of those, the ones still open then
    std::uint64_t request_mark_ = 0;  // `expect request` sees only requests begun since the last `mark`
};

}
