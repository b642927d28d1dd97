#pragma once
// The run report: one self-contained HTML file of a run (the summary, the Timeline, the requests with
// filters, the log), the run's data inlined as JSON and drawn by the inspector's own timeline code. It fetches
// nothing and needs no server: a browser opens it from the file.
//
//   auto file = OutputFile::open("--report", "run.html", inputs);   // before the run
//   RunReportWriter report(sim, *file, "tests/scenarios/x.scn");    // before the first command
//   ... play ...
//   if (auto written = report.finish(); !written)
//       std::cerr << written.error() << '\n';                       // names the option and the path
//
// The report holds the whole session while memory holds a bounded piece of it: the page's head goes out at
// once, then each log line and trace event as it is written and each request as it leaves the trace's
// window; finish() adds the requests still held (an open one has no end), the summary and the page's end.
// What the windows had let go before the writer came is counted as missed (a writer made before the run
// misses nothing).
//
// The data, the JSON in <script id="run-data">, holds arrays rather than objects so that a day of play stays
// small:
//   {"format": 1, "title": T, "records": [RECORD...], "end": {"now": T, "summary": TEXT,
//       "counts": {"requests": N, "events": N, "log": N}, "missed": {"requests": N, "events": N, "log": N}}}
//   RECORD: ["l", frame, time, "info"|"error", text]
//           ["e", t, kind, name, network|"", request|0, [key, value, key, value...]]
//           ["r", id, label, system, order, frame, gameTime, start, end|null, shownBy|null, whyNone|null, steps]
// in the order they were written (a request comes once it left the window, after its own events). Times,
// kinds and steps are the Timeline's (TimelineView.h). Every "<" is written as \u003c, so that no text of
// the run can close the element.

#include <pitstop/base/Log.h>
#include <pitstop/base/PieceWriter.h>
#include <pitstop/base/Result.h>
#include <pitstop/scenario/ScenarioRunner.h>
#include <pitstop/services/Trace.h>
#include <pitstop/simulation/Forward.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace pitstop {

class OutputFile;

class RunReportWriter : public RunFollower, public TraceListener, public LogListener {
public:
    // Into a file the user named, opened before the run; finish() closes it.
    RunReportWriter(Simulation& sim, OutputFile& file, std::string_view title);
    // Into a stream the caller keeps.
    RunReportWriter(Simulation& sim, std::ostream& out, std::string_view title);
    ~RunReportWriter() override;
    RunReportWriter(const RunReportWriter&) = delete;
    RunReportWriter& operator=(const RunReportWriter&) = delete;

    // Ends the page; the writer stops listening. The first failure of any write is reported here. Once only:
    // later calls do nothing.
    Result<void> finish() override;

    void event_recorded(const TraceEvent& event) override;
    void request_leaving(const AdRequest& request) override;
    void line_written(const LogLine& line) override;

private:
    RunReportWriter(Simulation& sim, PieceWriter out, std::string_view title);
    void next_record();

    Simulation* sim_;
    PieceWriter out_;
    std::string end_; // the page after its data
    bool first_ = true;
    long long requests_ = 0, events_ = 0, lines_ = 0;
    std::uint64_t missed_requests_ = 0, missed_events_ = 0, missed_lines_ = 0;
};

// The report of what the simulation holds now, at once (tests, a short run).
std::string run_report_html(Simulation& sim, std::string_view title);

}
