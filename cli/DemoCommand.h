#pragma once
// `pitstop demo [--data DIR] [--journal FILE] [--simulated-http] [--trace FILE] [--report FILE.html]`: plays
// the bundled session (game/demo.scn) through the real libcurl client against the embedded loopback server and
// summarises it.
// A store in DIR that cannot be used is reported and nothing is played (exit 2): the demo's promise is that
// what it plays is kept.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

namespace pitstop {

int run_demo_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
