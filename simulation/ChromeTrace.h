#pragma once
// The trace as Chrome trace-event JSON, the format Perfetto (ui.perfetto.dev) and chrome://tracing open.
// Three processes hold the lanes: "Ad requests" (a lane per label), "Ad networks" (a lane per network) and
// "Game" (run, phases, rewards and purchases, downloads). docs/trace.md lists every event with its arguments.
//
//   if (auto written = write_chrome_trace(sim.trace(), "session.json"); !written)
//       std::cerr << written.error() << '\n';
//
// Times are the unscaled clock (real seconds since the first app start) in microseconds, so the same session
// writes the same file.

#include <pitstop/base/OutputFile.h>
#include <pitstop/base/Result.h>
#include <pitstop/services/Trace.h>

#include <nlohmann/json.hpp>

#include <filesystem>

namespace pitstop {

nlohmann::json chrome_trace_json(const Trace& trace);
Result<void> write_chrome_trace(const Trace& trace, const std::filesystem::path& file);
// Into a file the user named, opened before the run; the file is closed afterwards.
Result<void> write_chrome_trace(const Trace& trace, OutputFile& file);

}
