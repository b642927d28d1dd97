#pragma once
// The Requests and Downloads panels' data, read from the trace.
//
//   requests_json(trace, since) -> {"version": V, "requests": [{"id", "label", "system", "order", "start":
//       {"frame", "gameTime", "realTime"}, "steps": [{"network", "question", "answer", "action", "at"}],
//       "finished", "shownBy"?, "whyNone"?, "end"?, "latency"?, "events": [...]}]}   newest first
//   downloads_json(trace, folder) -> {"requests": [{"url", "status", "bytes", "duration", "error", "at"}],
//       "files": [{"name", "bytes"}]}

#include <nlohmann/json.hpp>

#include <filesystem>

namespace pitstop {

class Trace;
struct AdRequest;

nlohmann::json request_json(const AdRequest& request, const Trace& trace);
nlohmann::json requests_json(const Trace* trace);
nlohmann::json downloads_json(const Trace* trace, const std::filesystem::path& data_folder);

}
