#pragma once
// Runs scenarios against a Simulation and reports as `pitstop run` does.
//
//   RunnerOptions options { .game = "game" };
//   int status = run_scenario_files(files, options, std::cout, std::cerr); // 0, 1 or 2
//
// Each file's output starts with "== FILE"; log lines are printed, each flushed, as they are written ("FRAME
// TIME LEVEL TEXT", control characters escaped), restarts and phases marked ("-- restart", "-- phase NAME");
// a failed expectation prints "FILE:LINE: expected ...; found ..." (escaped too) and the run goes on; a file
// that cannot be read, parsed or loaded
// stops its scenario ("FILE:LINE: message" on the error stream). Each scenario ends with "PASS FILE" or
// "FAIL FILE (N failed)", the run with "N passed, N failed".

#include <pitstop/base/OutputFile.h>
#include <pitstop/base/Result.h>
#include <pitstop/scenario/Scenario.h>
#include <pitstop/simulation/Simulation.h>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pitstop {

// A writer that follows a run as it goes (the run report) and ends its output when the run ends, stopped or not.
class RunFollower {
public:
    virtual ~RunFollower() = default;
    // Ends the output and closes its file; the first failure of any of its writes.
    virtual Result<void> finish() = 0;
};

struct RunnerOptions {
    std::optional<std::filesystem::path> game; // the game folder unless a scenario names its own
    bool real_http = false;
    std::optional<std::filesystem::path> data_dir; // keep the store and files here (the demo)
    std::optional<std::filesystem::path> journal;  // record the store's batches (the crash suite)
    bool summary = false;                          // end with the session's summary (the demo)
    bool invariants = false;                       // check the explorer's invariants throughout
    bool quiet = false; // print only failures, stops and the closing line (no header, log, marks or PASS)
    // The run's trace is written here as Chrome trace-event JSON; the caller opens it before the run (so that a
    // path that cannot be written stops nothing halfway) and the run closes it.
    OutputFile* trace = nullptr;
    // The run's report is written here (opened before the run, as the trace is) by the writer `start_report`
    // makes once the simulation is set up, before the first command: the inspector's, given by the command
    // line, as this library draws nothing itself.
    OutputFile* report = nullptr;
    std::function<std::unique_ptr<RunFollower>(Simulation&, OutputFile&, std::string_view title)> start_report;
};

struct ScenarioOutcome {
    int failed = 0;       // failed expectations
    bool stopped = false; // a file could not be read, parsed or loaded
};

class ScenarioRunner {
public:
    ScenarioRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Runs a parsed scenario; files it names are relative to `base`.
    ScenarioOutcome run(const Scenario& scenario, Simulation& sim, const std::filesystem::path& base,
        const RunnerOptions& options);
    // Reads, parses and runs one file in a fresh Simulation.
    ScenarioOutcome run_file(const std::filesystem::path& file, const RunnerOptions& options);

private:
    std::ostream& out_;
    std::ostream& err_;
};

// Runs every file, prints the summary and returns the exit status.
int run_scenario_files(std::span<const std::string> files, const RunnerOptions& options, std::ostream& out,
    std::ostream& err);

}
