/*
 * Runs a single scenario with quiet output and has its report written to an HTML file. The report
 * is opened before the scenario runs, so a file that cannot be opened ends the command early.
 * RunOutputs then enters its request in the runner options, and the runner's status is returned
 * unchanged.
 */
#include <pitstop/cli/ReportCommand.h>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/RunOutputs.h>

#include <ostream>

namespace pitstop {

int run_report_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop report",
        "Run one scenario and write its run report: one HTML file with the summary, the timeline, the requests and "
        "the log, that a browser opens from the file, offline.");
    RunnerOptions options;
    options.quiet = true;
    std::string game, file, scenario;
    app->add_option("--game", game, "the game folder, unless the scenario names its own with `game`")->type_name("DIR");
    app->add_flag("--real-http", options.real_http,
        "serve the routes from a real loopback server through libcurl, frames paced in real time");
    app->add_option("--out,-o", file, "the report file (default: the scenario's name with .html, here)")
        ->type_name("FILE.html");
    app->add_option("SCENARIO", scenario, "the scenario file")->required();
    if (auto status = parse_command(*app, args, out, err))
        return *status;
    // The scenario's folder and extension are dropped: `runs/boot.scn` gives `boot.html` in the
    // current folder.
    if (file.empty())
        file = std::filesystem::path(scenario).stem().string() + ".html";
    RunOutputs outputs({ scenario });
    if (!outputs.open_report(*app, "--out", file, err))
        return kExitUsage;
    outputs.ask(options);
    if (!game.empty())
        options.game = game;
    std::vector<std::string> files { scenario };
    const int status = run_scenario_files(files, options, out, err);
    // Depends on the report and not on the status, so a scenario that failed still has its report
    // named.
    if (outputs.report_written())
        out << "report: " << file << std::endl;
    return status;
}

}
