#pragma once
// A Simulation driven one scenario command at a time: the scenario runner feeds it a file's commands, a
// tool feeds it lines as they come (an inspector, an explorer that writes scenarios as it goes).
//
//   ScenarioSession session;                         // a fresh Simulation of its own
//   session.set_base("tests/scenarios/store");        // files named by commands are relative to this
//   auto did = session.execute("game ../../../game"); // "game ../../../game: done"
//   did = session.execute("expect text Canvas/Coins 10");
//   if (!did) show(did.error());                      // "expected text "10" at Canvas/Coins; found "0""
//   session.simulation().engine().find("Canvas");
//
// A line runs exactly as the same line in a scenario file: the same parser, the same registry checks, the
// same mark, and the same failure texts (without the "FILE:LINE: " that the file runner puts in front).
// The session never touches the log's sink; whoever shows the log sets it.

#include <pitstop/base/Result.h>
#include <pitstop/simulation/Invariants.h>
#include <pitstop/scenario/Scenario.h>
#include <pitstop/simulation/SessionSummary.h>
#include <pitstop/simulation/Simulation.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pitstop {

class ScenarioSession {
public:
    explicit ScenarioSession(SimulationOptions options = {});
    explicit ScenarioSession(Simulation& borrowed);
    ~ScenarioSession();
    ScenarioSession(const ScenarioSession&) = delete;
    ScenarioSession& operator=(const ScenarioSession&) = delete;

    Simulation& simulation() { return *sim_; }

    // The folder that relative file names of commands (game, serve ... file, file copy, expect file ... same)
    // start from; the working directory unless set.
    const std::filesystem::path& base() const { return base_; }
    void set_base(std::filesystem::path base) { base_ = std::move(base); }

    // Parses one line and runs it: what it did, or why not (the parser's message, a name the registry does
    // not know, a failed expectation, or what stopped the command). A blank or comment line does nothing.
    Result<std::string> execute(std::string_view line);

    // What one parsed command came to.
    struct Step {
        enum class Kind {
            Done,    // `text` says what it did
            Failed,  // an expectation or action failed; `text` says how; the session goes on
            Stopped, // the command could not run (a file unreadable, a scene that does not load)
        } kind = Kind::Done;
        std::string text;
        std::string output;          // what the command prints (dump), shown before anything else
        bool counted = false;        // its failures were counted one by one (an include's commands)
    };
    // Type, field and operation names of a command, checked against the registry.
    Result<void> check(const ScenarioCommand& command);
    // Runs a parsed (and checked) command.
    Step run(const ScenarioCommand& command);

    int failed() const { return failed_; } // failed steps so far

    // Checks the explorer's invariants after every frame and restart from now on (`--invariants`, a
    // scenario with `expect invariants`); the first violation fails the command that ran into it.
    void check_invariants();
    const Invariants* invariants() const { return invariants_.get(); }
    SessionSummary& summary() { return summary_; }

private:
    class Visitor;

    std::unique_ptr<Simulation> owned_;
    Simulation* sim_ = nullptr;
    std::filesystem::path base_;
    SessionSummary summary_;
    std::uint64_t mark_ = 0;         // log lines before the last mark
    std::uint64_t request_mark_ = 0; // trace requests before it
    int failed_ = 0;
    std::unique_ptr<Invariants> invariants_;
    bool invariant_reported_ = false;
};

}
