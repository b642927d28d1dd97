// pitstop: runs scenarios against the headless game, the bundled demo, and the store and config tools.

#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/cli/BundledGame.h>
#include <pitstop/cli/ChartboostSettingsCommand.h>
#include <pitstop/cli/InspectCommand.h>
#include <pitstop/cli/LiveCommand.h>
#include <pitstop/cli/PrefsCommand.h>
#include <pitstop/sim/ScenarioRunner.h>
#include <pitstop/cli/TypedPrefsCommand.h>
#include <pitstop/cli/AdConfigCommand.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pitstop::RunnerOptions;

constexpr const char* usage_text =
    "usage:\n"
    "  pitstop run [--game DIR] [--real-http] FILE...   run scenarios\n"
    "  pitstop demo [--data DIR] [--journal FILE] [--simulated-http]\n"
    "                                                   play the bundled session and summarise it\n"
    "  pitstop prefs --store PATH CMD ...               read and change a preference store\n"
    "  pitstop adconfig ...                             work with ad configuration documents\n"
    "  pitstop live --game DIR --scene NAME [...]       run a game folder in real time on real services\n"
    "  pitstop chartboost-settings SCENE_FILE FILE      write the scene's Chartboost ids into the SDK settings\n"
    "  pitstop inspect [--game DIR] [--port N] [...]    serve a page on 127.0.0.1 that shows and drives the game\n";

int usage(const std::string& problem)
{
    if (!problem.empty())
        std::cerr << "pitstop: " << problem << '\n';
    std::cerr << usage_text;
    return 2;
}

int run_command(const std::vector<std::string>& args)
{
    RunnerOptions options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--game") {
            if (i + 1 >= args.size())
                return usage("--game needs a folder");
            options.game = args[++i];
        } else if (a == "--real-http") {
            options.real_http = true;
        } else if (a.size() > 1 && a[0] == '-' && files.empty()) {
            return usage("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.empty())
        return usage("run needs at least one scenario file");
    return pitstop::run_scenario_files(files, options, std::cout, std::cerr);
}

int demo_command(const std::vector<std::string>& args)
{
    // The demo is the real thing: the libcurl client against the embedded loopback server.
    RunnerOptions options;
    options.real_http = true;
    options.summary = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size())
            options.data_dir = args[++i];
        else if (args[i] == "--journal" && i + 1 < args.size())
            options.journal = args[++i];
        else if (args[i] == "--simulated-http")
            options.real_http = false;
        else
            return usage("unknown demo argument " + args[i]);
    }
    auto game = pitstop::bundled_game("demo.scn");
    if (!game) {
        std::cerr << "pitstop demo: the bundled game folder (game/demo.scn) was not found\n";
        return 2;
    }
    std::vector<std::string> files { (*game / "demo.scn").string() };
    return pitstop::run_scenario_files(files, options, std::cout, std::cerr);
}

int prefs_command(const std::vector<std::string>& args)
{
    if (args.size() < 3 || args[0] != "--store")
        return usage("prefs needs --store PATH and a command");
    pitstop::Log log;
    log.set_sink([](const pitstop::LogLine& line) { std::cerr << line.text << '\n'; });
    auto store = pitstop::open_pref_store(args[1], log);
    // A store that could not be opened falls back to memory for the game; here every change would be lost.
    for (const auto& line : log.lines())
        if (line.level == pitstop::LogLevel::Error) {
            std::cerr << "pitstop prefs: " << args[1] << ": cannot be used as a preference store\n";
            return 2;
        }
    std::span<const std::string> command(args.data() + 2, args.size() - 2);
    int status = pitstop::run_typed_prefs_command(*store, command, std::cout, std::cerr);
    if (status == -1)
        status = pitstop::run_prefs_command(*store, command, std::cout, std::cerr);
    if (status == -1)
        return usage("unknown prefs command " + command[0]);
    return status;
}

int adconfig_command(const std::vector<std::string>& args)
{
    return pitstop::run_adconfig_command(args, std::cout, std::cerr);
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage("");
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "run")
        return run_command(args);
    if (command == "demo")
        return demo_command(args);
    if (command == "prefs")
        return prefs_command(args);
    if (command == "adconfig")
        return adconfig_command(args);
    if (command == "live")
        return pitstop::run_live_command(args, std::cout, std::cerr);
    if (command == "inspect")
        return pitstop::run_inspect_command(args, std::cout, std::cerr);
    if (command == "chartboost-settings")
        return pitstop::run_chartboost_settings_command(args, std::cout, std::cerr);
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << usage_text;
        return 0;
    }
    return usage("unknown command " + command);
}
