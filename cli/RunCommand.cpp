/*
 * Parses the options of `pitstop run` and passes the scenario files to run_scenario_files in the
 * order given, returning its status. Most flags are bound straight to RunnerOptions fields, while
 * the trace and report paths go through RunOutputs, which must outlive the run and is therefore a
 * local here.
 */
#include <pitstop/cli/RunCommand.h>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/RunOutputs.h>
#include <pitstop/scenario/ScenarioRunner.h>

namespace pitstop {

int run_run_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop run", "Run scenario files against the headless game.");
    RunnerOptions options;
    std::string game, trace, report;
    std::vector<std::string> files;
    app->add_option("--game", game, "the game folder, unless a scenario names its own with `game`")->type_name("DIR");
    app->add_flag("--real-http", options.real_http,
        "serve the routes from a real loopback server through libcurl, frames paced in real time");
    app->add_flag("--quiet", options.quiet, "print only failures and the closing line");
    app->add_flag("--invariants", options.invariants, "check the explorer's invariants after every frame and restart");
    app->add_flag("--summary", options.summary, "end each scenario with the session's summary");
    app->add_option("--trace", trace, "write the run's ad request trace as Chrome trace-event JSON (one scenario only)")
        ->type_name("FILE");
    app->add_option("--report", report, "write the run's report, one HTML file that opens offline (one scenario only)")
        ->type_name("FILE.html");
    app->add_option("FILE", files, "scenario files")->required();
    if (auto status = parse_command(*app, args, out, err))
        return *status;
    // Tests whether the option was given, not whether its text is empty, so `--trace ""` with two
    // files is refused too. The check comes before any output is opened.
    if (app->count("--trace") && files.size() != 1)
        return usage_error(*app, "--trace records one scenario; " + std::to_string(files.size()) + " were given", err);
    if (app->count("--report") && files.size() != 1)
        return usage_error(*app, "--report shows one scenario; " + std::to_string(files.size()) + " were given", err);
    // Left unset without --game, so that a scenario can name its own folder.
    if (!game.empty())
        options.game = game;
    RunOutputs outputs({ files.begin(), files.end() });
    // Comes before the run, so a trace or report that cannot be set up ends the command with no
    // scenario played.
    if (!outputs.ask_given(*app, trace, report, options, err))
        return kExitUsage;
    return run_scenario_files(files, options, out, err);
}

}
