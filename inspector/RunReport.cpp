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
std::string inline_json(const json& data)
{
    auto text = data.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    for (char c : text)
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    return out;
}

void replace_once(std::string& text, std::string_view marker, const std::string& with)
{
    if (auto at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), with);
}

}

std::string run_report_html(Simulation& sim, std::string_view title)
{
    std::ostringstream summary;
    print_session_summary(summary, sim);
    auto text = summary.str();
    if (text.starts_with("\nSummary\n"))
        text.erase(0, 9);
    json log = json::array();
    for (const auto& line : sim.log().lines())
        log.push_back(json::array({ line.frame, rounded_seconds(line.time), line.level == LogLevel::Error ? "error" : "info",
            line.text }));
    json data { { "title", title }, { "summary", std::move(text) }, { "timeline", timeline_json(&sim.trace()) },
        { "log", std::move(log) } };
    auto page = asset("/report.html");
    // Each marker stands before every place an inlined text lands, so none is found inside a run's own text.
    replace_once(page, "/*SCRIPT*/", asset("/timeline.js") + "\n" + asset("/report.js"));
    replace_once(page, "/*DATA*/", inline_json(data));
    replace_once(page, "/*STYLE*/", asset("/style.css"));
    return page;
}

Result<void> write_run_report(Simulation& sim, OutputFile& file, std::string_view title)
{
    PITSTOP_TRY(file.write(run_report_html(sim, title)));
    return file.close();
}

}
