#include <pitstop/cli/ReportCommand.h>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/inspector/RunReport.h>

#include <ostream>

namespace pitstop {

void ask_report(RunnerOptions& options, OutputFile& file)
{
    options.report = &file;
    options.start_report = [](Simulation& sim, OutputFile& to, std::string_view title) -> std::unique_ptr<RunFollower> {
        return std::make_unique<RunReportWriter>(sim, to, title);
    };
}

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
    if (file.empty())
        file = std::filesystem::path(scenario).stem().string() + ".html";
    std::filesystem::path inputs[] = { scenario };
    auto report = open_output(*app, "--out", file, inputs, err);
    if (!report)
        return kExitUsage;
    ask_report(options, *report);
    if (!game.empty())
        options.game = game;
    // A scenario that cannot be read starts no report; one whose report failed has said so.
    bool started = false;
    options.start_report = [&, start = std::move(options.start_report)](Simulation& sim, OutputFile& to,
                               std::string_view title) {
        started = true;
        return start(sim, to, title);
    };
    std::vector<std::string> files { scenario };
    const int status = run_scenario_files(files, options, out, err);
    if (started && report->failure().empty())
        out << "report: " << file << std::endl;
    return status;
}

}
