#pragma once
// `pitstop report [--game DIR] [--real-http] [--out FILE.html] SCENARIO`: runs one scenario quietly (only failures
// and the closing line) and writes its run report, one HTML file that opens offline (see RunReport.h); by default
// SCENARIO's name with .html in the current folder. Exit status as `pitstop run`.
// `run --report` and `demo --report` write the same report (RunOutputs.h).

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_report_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
