#pragma once
// `pitstop run [--game DIR] [--real-http] [--quiet] [--summary] [--trace FILE] [--report FILE.html] FILE...`: runs scenarios.
//
// Each file's output starts with "== FILE"; log lines print as they are written, restarts and phases marked;
// `--quiet` prints only failed expectations, stops and the closing line. Exit status 0 all passed, 1 an
// expectation failed, 2 a file could not be read, parsed or loaded.

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_run_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
