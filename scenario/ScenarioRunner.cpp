#include <pitstop/scenario/ScenarioRunner.h>

#include <pitstop/base/PrintableText.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/simulation/ChromeTrace.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/SessionSummary.h>

#include <iostream>
#include <optional>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

std::string where(const Scenario& scenario, const ScenarioCommand& command)
{
    return (command.file.empty() ? scenario.file : command.file) + ":" + std::to_string(command.line) + ": ";
}

// Where the session's structure changes, so that a reader of the printed log can find the runs and phases.
void print_mark(const ScenarioCommand& command, std::ostream& out)
{
    if (std::holds_alternative<scenario::Restart>(command.command))
        out << "-- restart" << std::endl;
    else if (auto* phase = std::get_if<scenario::Phase>(&command.command))
        out << "-- phase " << phase->name << std::endl;
}

// Every command of a file through one session: names are checked before anything runs, a failed step is
// reported and the run goes on, a stopped one ends it.
ScenarioOutcome run_commands(const Scenario& scenario, ScenarioSession& session, std::ostream& out, std::ostream& err,
    bool quiet)
{
    ScenarioOutcome outcome;
    for (const auto& command : scenario.commands)
        if (auto checked = session.check(command); !checked) {
            err << where(scenario, command) << checked.error() << '\n';
            outcome.stopped = true;
            return outcome;
        }
    for (const auto& command : scenario.commands) {
        if (!quiet)
            print_mark(command, out);
        auto step = session.run(command);
        if (!quiet)
            out << step.output;
        // The journal is the record the crash suite checks the store against: a run that cannot keep it
        // stops at the write that failed.
        if (const auto& journal = session.simulation().ledger().journal_error(); !journal.empty()) {
            err << journal << '\n';
            outcome.stopped = true;
            break;
        }
        if (step.kind == ScenarioSession::Step::Kind::Failed) {
            // A failure quotes what it found, which may be a server's text: one line, controls escaped.
            out << where(scenario, command) << printable_text(step.text) << std::endl;
        } else if (step.kind == ScenarioSession::Step::Kind::Stopped) {
            err << where(scenario, command) << step.text << '\n';
            outcome.stopped = true;
            break;
        }
    }
    outcome.failed = session.failed();
    return outcome;
}

}

ScenarioOutcome ScenarioRunner::run(
    const Scenario& scenario, Simulation& sim, const fs::path& base, const RunnerOptions& options)
{
    // A real server cannot choose the text of the client's error; that fault is the simulation's own.
    if (options.real_http)
        for (const auto& command : scenario.commands)
            if (auto* serve = std::get_if<scenario::Serve>(&command.command);
                serve && serve->route.kind == SimRoute::Kind::Error) {
                err_ << where(scenario, command)
                     << "serve PATH error TEXT exists only on the simulated client; it cannot run with --real-http\n";
                return ScenarioOutcome { 0, true };
            }
    if (!sim.setup()) {
        err_ << scenario.file << ": " << sim.setup().error() << '\n';
        return ScenarioOutcome { 0, true };
    }
    if (options.game)
        if (auto done = sim.set_game(*options.game); !done) {
            err_ << scenario.file << ": " << done.error() << '\n';
            return ScenarioOutcome { 0, true };
        }
    if (!options.quiet) {
        // Lines written while the device was set up come first.
        for (const auto& line : sim.log().lines())
            out_ << format_log_line(line) << std::endl;
        sim.log().set_sink([this](const LogLine& line) { out_ << format_log_line(line) << std::endl; });
    }
    // The trace file (opened by the caller before the run) is written as the session goes: its size is never
    // in memory.
    std::optional<ChromeTraceWriter> trace_file;
    if (options.trace)
        trace_file.emplace(sim.trace(), *options.trace);
    // So is the report.
    std::unique_ptr<RunFollower> report;
    if (options.report && options.start_report)
        report = options.start_report(sim, *options.report, scenario.file);
    ScenarioSession session(sim);
    session.set_base(base);
    bool invariants = options.invariants;
    for (const auto& command : scenario.commands)
        invariants |= std::holds_alternative<scenario::ExpectInvariants>(command.command);
    if (invariants)
        session.check_invariants();
    auto outcome = run_commands(scenario, session, out_, err_, options.quiet);
    sim.log().set_sink({});
    if (options.summary && !outcome.stopped)
        session.summary().print(out_, sim);
    // A session that ends with changes its store could not write has lost them: not a pass.
    if (auto lost = sim.save_store()) {
        err_ << scenario.file << ": " << *lost << '\n';
        outcome.stopped = true;
    }
    // A stopped run's trace is written too: it shows how far the session got.
    if (trace_file)
        if (auto written = trace_file->finish(); !written) {
            err_ << written.error() << '\n';
            outcome.stopped = true;
        }
    if (report)
        if (auto written = report->finish(); !written) {
            err_ << written.error() << '\n';
            outcome.stopped = true;
        }
    out_.flush();
    return outcome;
}

ScenarioOutcome ScenarioRunner::run_file(const fs::path& file, const RunnerOptions& options)
{
    if (!options.quiet)
        out_ << "== " << file.string() << std::endl;
    auto scenario = read_scenario_file(file);
    if (!scenario) {
        err_ << scenario.error() << '\n';
        return ScenarioOutcome { 0, true };
    }
    Simulation sim(SimulationOptions { options.data_dir, options.real_http, options.journal });
    return run(*scenario, sim, file.parent_path(), options);
}

int run_scenario_files(
    std::span<const std::string> files, const RunnerOptions& options, std::ostream& out, std::ostream& err)
{
    int passed = 0, failed = 0;
    bool any_stopped = false, any_failed = false;
    ScenarioRunner runner(out, err);
    for (const auto& file : files) {
        auto outcome = runner.run_file(file, options);
        err.flush();
        if (outcome.stopped || outcome.failed) {
            ++failed;
            any_stopped |= outcome.stopped;
            any_failed |= outcome.failed > 0;
            out << "FAIL " << file << " (" << (outcome.failed + (outcome.stopped ? 1 : 0)) << " failed)" << std::endl;
        } else {
            ++passed;
            if (!options.quiet)
                out << "PASS " << file << std::endl;
        }
    }
    out << passed << " passed, " << failed << " failed" << std::endl;
    return any_stopped ? 2 : any_failed ? 1 : 0;
}

}
