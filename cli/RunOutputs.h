#pragma once
// The files a run writes as it goes: its Chrome trace (`--trace FILE`) and its run report (`--report
// FILE.html`, `report --out`). Each is opened before anything runs, so that a path that cannot be written
// stops nothing halfway, and none may be one of the run's inputs or an output opened before it.
//
//   RunOutputs outputs({ scenario });                 // the files the run reads
//   if (!outputs.open_trace(*app, "--trace", trace, err)) return kExitUsage;   // "NAME: --trace PATH: why"
//   if (!outputs.open_report(*app, "--report", report, err)) return kExitUsage;
//   outputs.ask(options);                             // the run writes them and closes them
//   run_scenario_files(files, options, out, err);
//   if (outputs.report_written()) out << "report: " << report << '\n';

#include <pitstop/scenario/ScenarioRunner.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pitstop {

class RunOutputs {
public:
    explicit RunOutputs(std::vector<std::filesystem::path> inputs) : inputs_(std::move(inputs)) { }
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // A file the run reads or keeps (the store, the journal) that no output may be.
    void add_input(std::filesystem::path path) { inputs_.push_back(std::move(path)); }
    // The inputs and the outputs opened so far: what a further output of the command's own may not be.
    const std::vector<std::filesystem::path>& inputs() const { return inputs_; }
    // Open the file `option` names; false once the reason is on `err`.
    bool open_trace(const CLI::App& app, const std::string& option, const std::string& path, std::ostream& err);
    bool open_report(const CLI::App& app, const std::string& option, const std::string& path, std::ostream& err);

    // Hands the files opened to the run, which writes them as it goes and closes them.
    void ask(RunnerOptions& options);
    // `--trace` and `--report` of `app`, each opened when given, then handed to the run (`run`, `demo`);
    // false once the reason is on `err`.
    bool ask_given(const CLI::App& app, const std::string& trace, const std::string& report, RunnerOptions& options,
        std::ostream& err);
    // After the run: the report was begun (a scenario that cannot be read begins none) and every write of it
    // succeeded.
    bool report_written() const { return report_begun_ && report_ && report_->failure().empty(); }

private:
    std::optional<OutputFile> open(const CLI::App& app, const std::string& option, const std::string& path,
        std::ostream& err);

    std::vector<std::filesystem::path> inputs_;
    std::optional<OutputFile> trace_, report_;
    bool report_begun_ = false;
};

}
