/*
 * Streams a run into a single HTML page while the run goes on. The constructor writes the page up
 * to its data marker, then the log lines and events already held, and only then registers as
 * listener; from there each callback appends one JSON array to the output's text and calls
 * wrote(). finish() stops listening, adds the requests still held, the totals and the rest of the
 * page, and closes the output. The JSON is built by hand, so commas and brackets depend on the Row
 * objects' lifetimes and on next_record().
 */
#include <pitstop/inspector/RunReport.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/OutputFile.h>
#include <pitstop/base/PrintableText.h>
#include <pitstop/inspector/TimelineView.h>
#include <pitstop/inspector/WebAssets.h>
#include <pitstop/simulation/SessionSummary.h>
#include <pitstop/simulation/Simulation.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

namespace pitstop {

namespace {

using nlohmann::json;

std::string asset(std::string_view path)
{
    auto* found = find_web_asset(path);
    // An unknown path gives an empty string, so the page is still built, without that part.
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
    // Only the first marker is replaced, and a text without one stays as it is.
    if (auto at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), with);
}

constexpr std::string_view data_marker = "/*DATA*/";

// A JSON string, "<" written as \u003c as above. A text that is not valid UTF-8 goes through nlohmann's
// writer, which replaces what does not decode.
void append_string(std::string& out, std::string_view text)
{
    if (!is_valid_utf8(text)) {
        append_inline(out, json(std::string(text)));
        return;
    }
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': out += "\\u003c"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

template<class Number>
void append_number(std::string& out, Number value)
{
    char digits[32];
    // For a double, to_chars writes the shortest digits that read back as the same value, without
    // regard to the locale: 0.25 comes out as 0.25.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// One record of the data, an array written straight into the page: a day of play makes hundreds of thousands.
class Row {
public:
    // The constructor opens the array and the destructor closes it, so a row must end before
    // anything that follows it is appended. Rows nest because they all write to the same string:
    // the inner one has to go first.
    explicit Row(std::string& out) : out_(out) { out_ += '['; }
    ~Row() { out_ += ']'; }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    Row& text(std::string_view value) { next(); append_string(out_, value); return *this; }
    Row& whole(long long value) { next(); append_number(out_, value); return *this; }
    Row& time(double seconds) { next(); append_number(out_, rounded_seconds(seconds)); return *this; }
    Row& null() { next(); out_ += "null"; return *this; }
    Row& texts(const std::vector<std::string>& values)
    {
        // The list ends when this function returns, so its bracket is in place before the caller
        // appends the next value.
        Row list(open());
        for (const auto& value : values)
            list.text(value);
        return *this;
    }
    // A nested array, ended when the returned row goes.
    std::string& open() { next(); return out_; }

private:
    void next()
    {
        // The comma goes before each value but the first, so an empty row is a plain [].
        if (!first_)
            out_ += ',';
        first_ = false;
    }

    std::string& out_;
    bool first_ = true;
};

}

RunReportWriter::RunReportWriter(Simulation& sim, PieceWriter out, std::string_view title)
    : sim_(&sim), out_(std::move(out))
{
    // The page is cut where its data goes before anything is put in it, so no inlined text can hold a marker.
    auto page = asset("/report.html");
    auto at = page.find(data_marker);
    if (at == std::string::npos)
        at = page.size();
    // Without a marker, `at` is the page's length; the min keeps substr's start in range, and end_
    // is then empty.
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
    // The index of the first entry still held is the number already let go, which the end of the
    // data reports as missed.
    missed_lines_ = log.first_index();
    missed_events_ = trace.events().first_index();
    missed_requests_ = trace.requests().first_index();
    // Held entries go through the same callbacks as live ones, so they are formatted and counted
    // alike. Registering comes after these loops.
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
    // After finish() sim_ is null and the listeners are already removed.
    if (sim_) {
        sim_->log().remove_listener(*this);
        sim_->trace().remove_listener(*this);
    }
}

void RunReportWriter::next_record()
{
    if (!first_)
        out_.text() += ',';
    first_ = false;
}

void RunReportWriter::line_written(const LogLine& line)
{
    ++lines_;
    next_record();
    // The temporary row ends with this statement, so its closing bracket is written before wrote()
    // is called.
    Row(out_.text()).text("l").whole(line.frame).time(line.time).text(line.level == LogLevel::Error ? "error" : "info")
        .text(line.text);
    out_.wrote();
}

void RunReportWriter::event_recorded(const TraceEvent& e)
{
    ++events_;
    next_record();
    {
        Row row(out_.text());
        // An event without a network gets an empty string, which keeps the later values at their
        // positions.
        row.text("e").time(e.at.real_time).text(kind_word(e.kind)).text(e.name)
            .text(e.network ? network_word(*e.network) : std::string_view()).whole(e.request);
        // Arguments go in as a flat list, key then value. The block closes args first and then the
        // row, both before wrote().
        Row args(row.open());
        for (const auto& [key, value] : e.args)
            args.text(key).text(value);
    }
    out_.wrote();
}

void RunReportWriter::request_leaving(const AdRequest& r)
{
    ++requests_;
    next_record();
    {
        Row row(out_.text());
        row.text("r").whole(r.id).text(r.label).text(system_word(r.system)).texts(r.order).whole(r.start.frame)
            .time(r.start.game_time).time(r.start.real_time);
        if (r.finished)
            row.time(r.end.real_time);
        else
            row.null();
        // Both slots, who showed the ad and why none did, are filled in every case so that the
        // steps stay at the same index: a shown request has a network and null, one that ended
        // without an ad has null and the reason, an open one has two nulls.
        if (r.finished && r.shown_by)
            row.text(network_word(*r.shown_by)).null();
        else if (r.finished)
            row.null().text(r.why_none);
        else
            row.null().null();
        Row steps(row.open());
        for (const auto& s : r.steps) {
            Row step(steps.open());
            step.time(s.at.real_time).text(network_word(s.network)).text(s.question).text(s.answer).text(s.action)
                .text(s.format);
        }
    }
    out_.wrote();
}

Result<void> RunReportWriter::finish()
{
    if (!sim_)
        return {};
    // Listening stops first; the requests still held are then passed to the callback by hand. This
    // must come before the counts below are read, as each call raises requests_.
    sim_->log().remove_listener(*this);
    sim_->trace().remove_listener(*this);
    for (const auto& r : sim_->trace().requests())
        request_leaving(r);
    std::ostringstream summary;
    print_session_summary(summary, *sim_);
    auto text = summary.str();
    // The heading is nine characters, two newlines and the seven letters of the word; a summary
    // that starts otherwise is kept whole.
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
    // From here a second finish() returns at once and the destructor leaves the simulation alone.
    sim_ = nullptr;
    return out_.close();
}

std::string run_report_html(Simulation& sim, std::string_view title)
{
    std::ostringstream page;
    RunReportWriter writer(sim, page, title);
    (void)writer.finish();
    // The stream holds a complete page only after finish() has written the end.
    return page.str();
}

}
