/*
 * Plays the bundled session once, with the outputs the user asked for. The options are parsed
 * first, then the game folder is found, and after that each output is checked against a growing
 * list of files that must not be overwritten. The order matters: the data folder and its store
 * files join the list before the journal is checked, and the journal joins it before the trace and
 * report are. Only when all of this has succeeded does run_scenario_files start the session and
 * supply the exit status.
 */
#include <pitstop/cli/DemoCommand.h>

#include <pitstop/cli/BundledGame.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/RunOutputs.h>
#include <pitstop/scenario/ScenarioRunner.h>

#include <ostream>
#include <system_error>
#include <vector>

namespace pitstop {

namespace fs = std::filesystem;

int run_demo_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop demo",
        "Play the bundled session (game/demo.scn) through the real HTTP client against the embedded loopback "
        "server, and summarise it.");
    RunnerOptions options;
    options.real_http = true;
    options.summary = true;
    std::string data, journal, trace, report;
    bool simulated = false;
    app->add_option("--data", data, "keep the store and the data folder here (default: a new temporary folder)")
        ->type_name("DIR");
    app->add_option("--journal", journal, "record every batch written to the store (the crash suite)")->type_name("FILE");
    app->add_flag("--simulated-http", simulated, "play on the simulated server instead, without real-time pacing");
    app->add_option("--trace", trace, "write the session's ad request trace as Chrome trace-event JSON")->type_name("FILE");
    app->add_option("--report", report, "write the session's report, one HTML file that opens offline")
        ->type_name("FILE.html");
    if (auto status = parse_command(*app, args, out, err))
        return *status;
    options.real_http = !simulated;
    if (!data.empty())
        options.data_dir = data;
    auto game = bundled_game("demo.scn");
    if (!game) {
        err << "pitstop demo: the bundled game folder (game/demo.scn) was not found\n";
        return kExitUsage;
    }
    std::vector<std::string> files { (*game / "demo.scn").string() };

    // The outputs are opened before anything plays; none may be the session's file, the store, or another.
    RunOutputs outputs({ files.front() });
    if (!data.empty()) {
        // Made first, so that an output may be named inside it.
        std::error_code ec;
        // The error code decides, not the return value: create_directories returns false for a
        // folder that already exists, which is fine here.
        if (fs::create_directories(data, ec); ec) {
            err << "pitstop demo: --data " << data << ": cannot be made: " << ec.message() << "\n";
            return kExitUsage;
        }
        // The session's store and its SQLite side files count as inputs, so --journal cannot name
        // them.
        for (auto& file : store_files((fs::path(data) / "prefs.sqlite").string()))
            outputs.add_input(std::move(file));
    }
    // Counting the option rather than testing for an empty string means that an explicitly empty
    // path is still checked.
    if (app->count("--journal")) {
        // Checked here, then opened by the session's store: its lines go on after a former run's, private as
        // the store is.
        if (!open_output(*app, "--journal", journal, outputs.inputs(), err, OutputFile::Mode::Append, 0600))
            return kExitUsage;
        options.journal = journal;
        // From here on the journal is protected like an input, so a trace or report naming the
        // same file is refused.
        outputs.add_input(journal);
    }
    if (!outputs.ask_given(*app, trace, report, options, err))
        return kExitUsage;
    return run_scenario_files(files, options, out, err);
}

}
