#pragma once
// `pitstop inspect`: the bundled game (or --game DIR) with the inspector's page and API on 127.0.0.1.
//
//   pitstop inspect [--game DIR] [--scene NAME] [--scenario FILE] [--port N] [--token T] [--real-http]
//                   [--data DIR]
//
// Without --game it runs the bundled game from its start-up scene, after the bundled set-up
// (game/inspect.scn: the studio's documents served, every network filling), as the demo does.

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_inspect_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
