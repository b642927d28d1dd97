#pragma once
// The run report: one self-contained HTML file of a finished run (the summary, the Timeline, the requests
// with filters, the log), the run's data inlined as JSON and drawn by the inspector's own timeline code.
// It fetches nothing and needs no server: a browser opens it from the file.
//
//   if (auto written = write_run_report(sim, "run.html", "tests/scenarios/x.scn"); !written)
//       std::cerr << written.error() << '\n';

#include <pitstop/base/Result.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace pitstop {

class Simulation;

std::string run_report_html(Simulation& sim, std::string_view title);
Result<void> write_run_report(Simulation& sim, const std::filesystem::path& file, std::string_view title);

// Whether a report can be written at `file`, asked before a run so a long run does not end in a refusal.
Result<void> check_report_file(const std::filesystem::path& file);

}
