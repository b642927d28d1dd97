#pragma once
// The Requests and Downloads panels' data, read from the trace.
//
//   requests_json(trace, from) -> {"version": V, "total": N, "requests": [{"id", "label", "system", "order", "start":
//       {"frame", "gameTime", "realTime"}, "steps": [{"network", "question", "answer", "action", "at"}],
//       "finished", "shownBy"?, "whyNone"?, "end"?, "latency"?, "events": [...]}]}
//   newest first, the requests from id `from` on, so a page follows an hour's trace by asking only for what
//   is new or still open.
//   downloads_json(trace, folder) -> {"requests": [{"url", "status", "bytes", "duration", "error", "at"}],
//       "files": [{"name", "bytes"}]}

#include <pitstop/services/Forward.h>

#include <nlohmann/json.hpp>

#include <filesystem>

namespace pitstop {

struct AdRequest;

nlohmann::json requests_json(const Trace* trace, int from = 1);
nlohmann::json downloads_json(const Trace* trace, const std::filesystem::path& data_folder);

}
