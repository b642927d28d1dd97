/*
 * Turns the command line of `pitstop inspect` into one InspectorOptions and hands it to
 * run_inspector, whose result becomes the exit status. Option texts are first parsed into plain
 * locals, then copied across when not empty, so an option left out keeps the value
 * InspectorOptions starts with. Without a game folder the bundled one is looked up, and failing to
 * find it ends the command with 2 before the inspector starts.
 */
#include <pitstop/cli/InspectCommand.h>

#include <pitstop/cli/BundledGame.h>
#include <pitstop/base/Log.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/inspector/InspectorMain.h>


#include <filesystem>
#include <ostream>
#include <vector>

namespace pitstop {

int run_inspect_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop inspect",
        "Run a game with the inspector: a page and a JSON API on 127.0.0.1 that show and drive it.");
    std::string game, scene, scenario, token, data;
    int port = 0;
    int log_lines = static_cast<int>(Log::default_capacity);
    bool real_http = false;
    app->add_option("--game", game, "the game folder (default: the bundled game)")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
        ->type_name("DIR");
    app->add_option("--scene", scene, "the scene to start from (default: the first in scenes.json)")->type_name("NAME");
    app->add_option("--scenario", scenario, "a scenario to play first; the session stays live afterwards")
        ->check(CLI::Validator(CLI::ExistingFile).description(""))
        ->type_name("FILE");
    add_whole_option(*app, "--port", port, 0, 65535, "the port on 127.0.0.1, 0 to 65535 (default 0: a free one)");
    add_whole_option(*app, "--log-lines", log_lines, 100, 1'000'000,
        "the newest log lines held for the page, 100 to 1,000,000 (default 5,000)");
    app->add_option("--token", token,
           "the access token: at least 16 printable ASCII characters, no space (default: a fresh random one)")
        ->type_name("T");
    app->add_flag("--real-http", real_http, "a real loopback HTTP server and client, frames paced in real time");
    app->add_option("--data", data, "keep the store and data folder here (default: a temporary folder)")
        ->type_name("DIR");
    if (auto status = parse_command(*app, args, out, err))
        return *status;

    InspectorOptions options;
    // The setup file goes with the bundled game alone: with --game, options.setup is left
    // untouched, so inspect.scn is not applied to someone else's game folder.
    if (game.empty()) {
        auto bundled = bundled_game("inspect.scn");
        if (!bundled) {
            err << "pitstop inspect: the bundled game folder (game/inspect.scn) was not found; use --game\n";
            return 2;
        }
        options.game = *bundled;
        options.setup = *bundled / "inspect.scn";
    } else {
        options.game = game;
    }
    // An empty text counts as not given here and for the three options below, so `--scene ""` acts
    // like leaving --scene out.
    if (!scene.empty())
        options.scene = scene;
    if (!scenario.empty())
        options.scenario = scenario;
    if (!token.empty())
        options.token = token;
    if (!data.empty())
        options.data = data;
    options.port = port;
    // The cast from int cannot meet a negative number, because the option accepts 100 to
    // 1,000,000.
    options.log_lines = static_cast<std::size_t>(log_lines);
    options.real_http = real_http;
    return run_inspector(options, out, err);
}

}
