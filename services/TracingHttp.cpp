/*
 * Requests started here wait in a pending list with their start time until a step finds them done.
 * Each step advances the wrapped client, then turns the finished requests into trace events and
 * drops them from the list.
 */
#include <pitstop/services/TracingHttp.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/PictureHeader.h>
#include <pitstop/base/PrintableText.h>
#include <pitstop/services/BodyDigest.h>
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
    // Stepping the client first lets a request that completes during this call be recorded in the
    // same call.
    inner_.step();
    // Completed requests are recorded in the order they were made, so the same session gives the same trace.
    auto finished = std::stable_partition(pending_.begin(), pending_.end(), [](const Pending& p) { return !p.request->done(); });
    for (auto it = finished; it != pending_.end(); ++it) {
        const auto& r = *it->request;
        // A transport failure has no status (0) and no body; an HTTP error has both, and its status line.
        const auto& answer = r.answer();
        auto outcome = r.outcome();
        // A named empty string lets the reference below bind to either choice without copying a
        // large body.
        static const std::string no_body;
        const std::string& body = answer ? answer->body : no_body;
        TraceEvent event { .kind = TraceKind::Download,
            .name = "http",
            .args = { { "url", r.url }, { "status", std::to_string(answer ? answer->status : 0) },
                { "bytes", std::to_string(body.size()) },
                { "duration", format_number(trace_.now().real_time - it->started) },
                { "error", outcome ? std::string() : outcome.error() }, { "digest", body_digest(body) } } };
        // Text goes into the trace whole only if it fits the limit, has no zero byte and is valid
        // UTF-8. Anything else is tried as a picture: a PNG, which has zero bytes in its header,
        // gets its format and dimensions instead. If that fails too, only the size and digest
        // describe the body.
        if (body.size() <= trace_.limits().document_bytes && body.find('\0') == std::string::npos
            && is_valid_utf8(body))
            event.args.emplace_back("body", body);
        else if (auto picture = read_picture_header({ reinterpret_cast<const std::uint8_t*>(body.data()), body.size() }))
            event.args.insert(event.args.end(),
                { { "picture", picture->format }, { "width", std::to_string(picture->width) },
                    { "height", std::to_string(picture->height) }, { "bits", std::to_string(picture->bits) },
                    { "colour", picture->colour }, { "interlaced", picture->interlaced ? "yes" : "no" } });
        trace_.event(std::move(event));
    }
    pending_.erase(finished, pending_.end());
}

void TracingHttp::cancel_all()
{
    inner_.cancel_all();
    // Cancelled requests are forgotten without a trace event.
    pending_.clear();
}

}
