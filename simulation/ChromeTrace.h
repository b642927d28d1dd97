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
#include <pitstop/base/PieceWriter.h>
#include <pitstop/base/Result.h>
#include <pitstop/services/Trace.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace pitstop {

// Writes the trace file as the session goes, so its memory does not grow with the file: each event as the
// trace records it, each request as it leaves the trace's window, and at finish() the requests the trace
// still holds (an open one spans to the end) and the closing spans. Events recorded before the writer was
// made but still held are written first; those the trace had already dropped are not in the file.
//
//   ChromeTraceWriter writer(sim.trace(), trace_file);   // an OutputFile opened before the run
//   ... play ...
//   if (auto done = writer.finish(); !done) report(done.error());
class ChromeTraceWriter : public TraceListener {
public:
    // Into a file the user named, opened before the run; finish() closes it.
    ChromeTraceWriter(Trace& trace, OutputFile& file);
    // Into a stream the caller keeps.
    ChromeTraceWriter(Trace& trace, std::ostream& out);
    ~ChromeTraceWriter() override;
    ChromeTraceWriter(const ChromeTraceWriter&) = delete;
    ChromeTraceWriter& operator=(const ChromeTraceWriter&) = delete;

    // Ends the file; the writer stops listening. The first failure of any write is reported here. Once
    // only: later calls do nothing.
    Result<void> finish();

    void event_recorded(const TraceEvent& event) override;
    void request_leaving(const AdRequest& request) override;

    class Emitter;

private:
    ChromeTraceWriter(Trace& trace, PieceWriter out);

    Trace* trace_;
    PieceWriter out_;
    std::unique_ptr<Emitter> emitter_;
};

// The whole of what a trace holds, at once (tests, small traces).
nlohmann::json chrome_trace_json(const Trace& trace);
Result<void> write_chrome_trace(const Trace& trace, const std::filesystem::path& file);
// Into a file the user named, opened before the run; the file is closed afterwards.
Result<void> write_chrome_trace(const Trace& trace, OutputFile& file);

}
