#include <pitstop/inspector/RunReport.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/OutputFile.h>
#include <pitstop/inspector/TimelineView.h>
#include <pitstop/inspector/WebAssets.h>
#include <pitstop/simulation/SessionSummary.h>
#include <pitstop/simulation/Simulation.h>

#include <nlohmann/json.hpp>

#include <sstream>

namespace pitstop {

namespace {

using nlohmann::json;

std::string asset(std::string_view path)
{
    auto* found = find_web_asset(path);
    return found ? std::string(found->body) : std::string();
}

// The data goes inside a <script> element: a "<" only ever stands in a JSON string, where \u003c reads the
// same, so no text of the run can close the element.
void append_inline(std::string& out, const json& data)
{
    auto text = data.dump(-1, ' ', false, json::error_handler_t::replace);
    for (char c : text)
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
}

void replace_once(std::string& text, std::string_view marker, const std::string& with)
{
    if (auto at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), with);
}

constexpr std::string_view data_marker = "/*DATA*/";

json optional_word(bool has, std::string_view word) { return has ? json(word) : json(nullptr); }

}

RunReportWriter::RunReportWriter(Simulation& sim, PieceWriter out, std::string_view title)
    : sim_(&sim), out_(std::move(out))
{
    // The page is cut where its data goes before anything is put in it, so no inlined text can hold a marker.
    auto page = asset("/report.html");
    auto at = page.find(data_marker);
    if (at == std::string::npos)
        at = page.size();
    end_ = page.substr(std::min(page.size(), at + data_marker.size()));
    page.resize(at);
    replace_once(page, "/*STYLE*/", asset("/style.css"));
    replace_once(end_, "/*SCRIPT*/", asset("/timeline.js") + "\n" + asset("/report.js"));
    auto& text = out_.text();
    text += page;
    text += R"({"format":1,"title":)";
    append_inline(text, json(title));
    text += R"(,"records":[)";

    // What the windows hold was written before the writer came: it goes first. The requests held wait, as
    // every request does, until they leave the window or the writer finishes.
    const auto& log = sim.log().lines();
    const auto& trace = sim.trace();
    missed_lines_ = log.first_index();
    missed_events_ = trace.events().first_index();
    missed_requests_ = trace.requests().first_index();
    for (const auto& line : log)
        line_written(line);
    for (const auto& event : trace.events())
        event_recorded(event);
    sim.log().add_listener(*this);
    sim.trace().add_listener(*this);
}

RunReportWriter::RunReportWriter(Simulation& sim, OutputFile& file, std::string_view title)
    : RunReportWriter(sim, PieceWriter(file), title)
{
}

RunReportWriter::RunReportWriter(Simulation& sim, std::ostream& out, std::string_view title)
    : RunReportWriter(sim, PieceWriter(out, "the report could not be written"), title)
{
}

RunReportWriter::~RunReportWriter()
{
    if (sim_) {
        sim_->log().remove_listener(*this);
        sim_->trace().remove_listener(*this);
    }
}

void RunReportWriter::record(const json& row)
{
    auto& text = out_.text();
    if (!first_)
        text += ',';
    first_ = false;
    append_inline(text, row);
    out_.wrote();
}

void RunReportWriter::line_written(const LogLine& line)
{
    ++lines_;
    record(json::array({ "l", line.frame, rounded_seconds(line.time), line.level == LogLevel::Error ? "error" : "info",
        line.text }));
}

void RunReportWriter::event_recorded(const TraceEvent& e)
{
    ++events_;
    json args = json::array();
    for (const auto& [key, value] : e.args) {
        args.push_back(key);
        args.push_back(value);
    }
    record(json::array({ "e", rounded_seconds(e.at.real_time), kind_word(e.kind), e.name,
        e.network ? network_word(*e.network) : std::string_view(), e.request, std::move(args) }));
}

void RunReportWriter::request_leaving(const AdRequest& r)
{
    ++requests_;
    record(json::array({ "r", r.id, r.label, system_word(r.system), r.order, r.start.frame,
        rounded_seconds(r.start.game_time), rounded_seconds(r.start.real_time),
        r.finished ? json(rounded_seconds(r.end.real_time)) : json(nullptr),
        optional_word(r.finished && r.shown_by, r.shown_by ? network_word(*r.shown_by) : ""),
        optional_word(r.finished && !r.shown_by, r.why_none), timeline_steps(r) }));
}

Result<void> RunReportWriter::finish()
{
    if (!sim_)
        return {};
    sim_->log().remove_listener(*this);
    sim_->trace().remove_listener(*this);
    for (const auto& r : sim_->trace().requests())
        request_leaving(r);
    std::ostringstream summary;
    print_session_summary(summary, *sim_);
    auto text = summary.str();
    if (text.starts_with("\nSummary\n"))
        text.erase(0, 9);
    json end { { "now", rounded_seconds(sim_->trace().now().real_time) }, { "summary", std::move(text) },
        { "counts", { { "requests", requests_ }, { "events", events_ }, { "log", lines_ } } },
        { "missed", { { "requests", missed_requests_ }, { "events", missed_events_ }, { "log", missed_lines_ } } } };
    auto& out = out_.text();
    out += R"(],"end":)";
    append_inline(out, end);
    out += '}';
    out += end_;
    sim_ = nullptr;
    return out_.close();
}

std::string run_report_html(Simulation& sim, std::string_view title)
{
    std::ostringstream page;
    RunReportWriter writer(sim, page, title);
    (void)writer.finish();
    return page.str();
}

}
