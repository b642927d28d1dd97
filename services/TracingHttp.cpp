#include <pitstop/services/TracingHttp.h>

#include <pitstop/base/Log.h>
#include <pitstop/services/Trace.h>

#include <algorithm>

namespace pitstop {


HttpRequestRef TracingHttp::get(std::string_view url)
{
    auto request = inner_.get(url);
    pending_.push_back({ request, trace_.now().real_time });
    return request;
}

void TracingHttp::step()
{
    inner_.step();
    // Completed requests are recorded in the order they were made, so the same session gives the same trace.
    auto finished = std::stable_partition(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.request->done(); });
    for (auto it = finished; it != pending_.end(); ++it) {
        const auto& r = *it->request;
        // A transport failure has no status (0) and no body; an HTTP error has both, and its status line.
        const auto& answer = r.answer();
        auto outcome = r.outcome();
        trace_.event({ .kind = TraceKind::Download,
            .name = "http",
            .args = { { "url", r.url }, { "status", std::to_string(answer ? answer->status : 0) },
                { "bytes", std::to_string(answer ? answer->body.size() : 0) },
                { "duration", format_number(trace_.now().real_time - it->started) },
                { "error", outcome ? std::string() : outcome.error() } } });
    }
    pending_.erase(finished, pending_.end());
}

void TracingHttp::cancel_all()
{
    inner_.cancel_all();
    pending_.clear();
}

}
