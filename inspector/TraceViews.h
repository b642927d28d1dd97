#pragma once
// The Requests and Downloads panels' data, read from the trace.
//
//   requests_json(trace, from) -> {"version": V, "total": N, "requests": [{"id", "label", "system", "order", "start":
//       {"frame", "gameTime", "realTime"}, "steps": [{"network", "question", "answer", "action", "at"}],
//       "finished", "shownBy"?, "whyNone"?, "end"?, "latency"?, "events": [...]}]}
//   newest first, the requests from id `from` on (those the trace's window still holds), so a page follows
//   an hour's trace by asking only for what is new or still open; its cost is that of what it returns.
//   downloads_json(trace, folder) -> {"requests": [{"url", "status", "bytes", "duration", "error", "at"}],
//       "writes": [{"file", "bytes", "written", "at"}], "files": [{"name", "bytes"}]}
//   the newest DownloadsView::kept HTTP requests and cache writes, oldest first; a DownloadsView kept between
//   refreshes reads only the trace events recorded since the last one.

#include <pitstop/services/Forward.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>

namespace pitstop {

struct AdRequest;

nlohmann::json requests_json(const Trace* trace, int from = 1);
nlohmann::json downloads_json(const Trace* trace, const std::filesystem::path& data_folder);

class DownloadsView {
public:
    static constexpr std::size_t kept = 500;
    nlohmann::json view(const Trace* trace, const std::filesystem::path& data_folder);

private:
    std::uint64_t read_ = 0;
    std::deque<nlohmann::json> requests_, writes_;
};

}
