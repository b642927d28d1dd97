#pragma once
// The run report: one self-contained HTML file of a finished run (the summary, the Timeline, the requests
// with filters, the log), the run's data inlined as JSON and drawn by the inspector's own timeline code.
// It fetches nothing and needs no server: a browser opens it from the file.
//
//   auto file = OutputFile::open("--report", "run.html", inputs);   // before the run
//   if (auto written = write_run_report(sim, *file, "tests/scenarios/x.scn"); !written)
//       std::cerr << written.error() << '\n';                       // names the option and the path

#include <pitstop/base/Result.h>

#include <string>
#include <string_view>

namespace pitstop {

class OutputFile;
class Simulation;

std::string run_report_html(Simulation& sim, std::string_view title);
// Writes the report and closes the file.
Result<void> write_run_report(Simulation& sim, OutputFile& file, std::string_view title);

}
