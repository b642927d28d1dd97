// pitstop: runs scenarios against the headless game, the bundled demo, the live runner, and the store, config
// and authoring tools. Each command parses its own words (see CommandLine.h for the shared rules).

#include <pitstop/cli/AdConfigCommand.h>
#include <pitstop/cli/ChartboostSettingsCommand.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/DemoCommand.h>
#include <pitstop/cli/ExploreCommand.h>
#include <pitstop/cli/InspectCommand.h>
#include <pitstop/cli/LiveCommand.h>
#include <pitstop/cli/PrefsStoreCommand.h>
#include <pitstop/cli/ReportCommand.h>
#include <pitstop/cli/RunCommand.h>
#include <pitstop/cli/StandardOutput.h>
#include <pitstop/cli/TreeCommand.h>
#include <pitstop/cli/TypesCommand.h>

#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace {

struct Command {
    const char* name;
    const char* description;
    int (*run)(std::span<const std::string>, std::ostream&, std::ostream&);
};

constexpr Command commands[] = {
    { "run", "run scenario files against the headless game", pitstop::run_run_command },
    { "demo", "play the bundled session through the real HTTP client and summarise it", pitstop::run_demo_command },
    { "live", "run a game folder in real time on this machine's real services", pitstop::run_live_command },
    { "explore", "play seeded sessions with the invariants checked; shrink failures to scenarios",
        pitstop::run_explore_command },
    { "prefs", "read and change a preference store", pitstop::run_prefs_store_command },
    { "adconfig", "work with ad configuration documents", pitstop::run_adconfig_command },
    { "chartboost-settings", "write the scene's Chartboost ids into the SDK settings file",
        pitstop::run_chartboost_settings_command },
    { "types", "list the component types with their fields and operations", pitstop::run_types_command },
    { "tree", "print a scene's objects with their components", pitstop::run_tree_command },
    { "inspect", "serve a page on 127.0.0.1 that shows and drives the game", pitstop::run_inspect_command },
    { "report", "run one scenario and write its report, one HTML file that opens offline", pitstop::run_report_command },
};

}

namespace {

int run_command(const std::vector<std::string>& args)
{
    if (!args.empty())
        for (const auto& c : commands)
            if (args[0] == c.name)
                return c.run(std::span<const std::string>(args).subspan(1), std::cout, std::cerr);

    // No command word: the program's own help, version, or a suggestion for a mistyped command.
    auto app = pitstop::make_command("pitstop", "The service layer of a free-to-play racing game, headless. "
                                                "Run \"pitstop COMMAND --help\" for a command's options.");
    app->require_subcommand(1);
    for (const auto& c : commands)
        pitstop::add_word(*app, c.name, c.description);
    if (auto status = pitstop::parse_command(*app, args, std::cout, std::cerr))
        return *status;
    return pitstop::kExitUsage; // a command word that parse_command accepted was dispatched above
}

}

int main(int argc, char** argv)
{
    // A closed or failing standard output ends the program (see StandardOutput.h): nobody reads the rest.
    pitstop::StandardOutput output;
    auto* previous = std::cout.rdbuf(&output);
    // Every line reaches a pipe as it is written (`pitstop demo | tee`).
    std::cout.setf(std::ios::unitbuf);
    int status = run_command(std::vector<std::string>(argv + 1, argv + argc));
    std::cout.flush();
    std::cout.rdbuf(previous);
    return status;
}
