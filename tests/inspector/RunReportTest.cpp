/*
 * Checks the HTML report of a run by reading its embedded JSON back instead of comparing the whole
 * page. A Simulation is set up first, then its log and trace are filled, and the page is made
 * either in one go by run_report_html or by a RunReportWriter that stays attached while the run
 * goes on and is closed with finish(). The tests cover escaping, undecodable bytes, sessions
 * longer than the in-memory windows, and an output that cannot be written.
 */
#include <pitstop/inspector/RunReport.h>

#include <pitstop/base/OutputFile.h>
#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

namespace pitstop {
namespace {

using nlohmann::json;

// Cuts out the text between the data element's opening tag and the next closing script tag and
// parses it. Gives null when the page has no such element, and a discarded value rather than an
// exception when the text is not JSON, so callers check is_object() before relying on the content.
json report_data(const std::string& page)
{
    constexpr std::string_view open = R"(<script type="application/json" id="run-data">)";
    auto at = page.find(open);
    if (at == std::string::npos)
        return nullptr;
    at += open.size();
    // The first closing tag ends the data, as it would in a browser. A log text written with a raw
    // closing tag would cut the JSON short here and fail the parse.
    return json::parse(page.substr(at, page.find("</script>", at) - at), nullptr, false);
}

// A run's texts cannot end the report's data element: every "<" is written as \u003c.
TEST(RunReportTest, TheReportKeepsARunsTextsInsideItsData)
{
    Simulation sim;
    ASSERT_TRUE(sim.setup()) << sim.setup().error();
    sim.log().info("</script><script>alert(1)</script>");
    auto page = run_report_html(sim, "a <b>title</b>");
    EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
    EXPECT_NE(page.find(R"(\u003c/script>\u003cscript>alert(1))"), std::string::npos);
    EXPECT_NE(page.find("const PitstopTimeline"), std::string::npos) << "the timeline's code is inlined";
    EXPECT_EQ(page.find("/*DATA*/"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos) << "nothing is loaded from elsewhere";
    EXPECT_EQ(report_data(page)["title"], "a <b>title</b>");
}

// Whatever a run's text holds (quotes, controls, bytes that are not UTF-8), the data stays one JSON value and
// reads back as the text, what does not decode replaced.
TEST(RunReportTest, EveryTextOfARunReadsBack)
{
    Simulation sim;
    ASSERT_TRUE(sim.setup()) << sim.setup().error();
    // The third text ends in U+2028, a line separator that is valid UTF-8 and must survive
    // unchanged; the fourth holds two bytes that can never occur in UTF-8.
    const std::string texts[] = { "say \"hi\" \\ back", "tab\there\nand a bell\x07 and \x1f", "caf\xc3\xa9 \xe2\x80\xa8",
        "broken \xff\xfe bytes" };
    for (const auto& text : texts)
        sim.log().info(text);
    auto data = report_data(run_report_html(sim, "texts"));
    ASSERT_TRUE(data.is_object()) << "the data parses";
    std::vector<std::string> read;
    // Records are arrays led by their kind; a log line is "l" and carries its text at index 4.
    for (const auto& r : data["records"])
        if (r[0] == "l")
            read.push_back(r[4]);
    ASSERT_GE(read.size(), 4u);
    // Other lines may be in the log before these, so only the last four are compared. The size
    // check above keeps end() - 4 inside the vector.
    read.erase(read.begin(), read.end() - 4);
    EXPECT_EQ(read[0], texts[0]);
    EXPECT_EQ(read[1], texts[1]);
    EXPECT_EQ(read[2], texts[2]);
    // Each bad byte becomes its own U+FFFD (EF BF BD), so two bytes give two replacements.
    EXPECT_EQ(read[3], "broken \xef\xbf\xbd\xef\xbf\xbd bytes");
}

// A session far longer than the windows kept in memory: the report holds all of it, from the first request
// and the first line on, each request once and with everything it came to hold; what had gone before the
// writer came is counted as missed.
TEST(RunReportTest, AReportHoldsTheWholeSessionPastTheWindows)
{
    Simulation sim;
    ASSERT_TRUE(sim.setup()) << sim.setup().error();
    // Windows far smaller than the 300 requests below, so a report built only from what is still
    // in memory at the end would fail.
    sim.trace().set_limits({ .requests = 10, .events = 20 });
    sim.log().set_capacity(15);
    for (int i = 0; i < 20; ++i)
        sim.log().info("before " + std::to_string(i));
    // end_index() goes on counting lines that have left the window, so lines_before - 15 is how
    // many were already gone when the writer is made.
    const auto lines_before = sim.log().lines().end_index();
    std::ostringstream page;
    // Made after the "before" lines and ahead of the loop: it can still take the 15 lines held
    // now, and has to collect the rest before the windows drop them.
    RunReportWriter writer(sim, page, "long");
    auto& trace = sim.trace();
    for (int i = 1; i <= 300; ++i) {
        trace.set_clock(i, i * 0.5, i * 0.5);
        int id = trace.begin_request(i == 1 ? "First" : "MainMenu", AdSystem::Placement, { "admob" });
        trace.step(id, AdNetwork::AdMob, "ready?", "yes", "show", "interstitial");
        trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = id, .name = "opened",
            .args = { { "format", "interstitial" } } });
        sim.log().info("line " + std::to_string(i));
        // The last request stays open, to show how an unfinished one is written.
        if (i < 300)
            trace.shown(id, AdNetwork::AdMob);
    }
    ASSERT_TRUE(writer.finish());
    ASSERT_LT(trace.requests().size(), 300u) << "the window let the oldest go";

    auto data = report_data(page.str());
    ASSERT_TRUE(data.is_object());
    const auto& end = data["end"];
    EXPECT_EQ(end["counts"]["requests"], 300);
    // The 15 lines held at the start plus all those logged since.
    EXPECT_EQ(end["counts"]["log"], sim.log().lines().end_index() - (lines_before - 15));
    EXPECT_EQ(end["missed"]["log"], lines_before - 15);
    EXPECT_EQ(end["missed"]["requests"], 0);
    EXPECT_NE(end["summary"].get<std::string>().find("MainMenu"), std::string::npos);
    std::map<int, json> requests;
    int events = 0;
    std::vector<std::string> log;
    for (const auto& r : data["records"]) {
        // emplace() refuses an id that is already there, which exposes a request written both
        // while running and at finish().
        if (r[0] == "r")
            EXPECT_TRUE(requests.emplace(r[1].get<int>(), r).second) << "request " << r[1] << " written twice";
        events += r[0] == "e" && r[3] == "opened";
        if (r[0] == "l")
            log.push_back(r[4]);
    }
    ASSERT_EQ(requests.size(), 300u);
    EXPECT_EQ(requests.begin()->first, 1);
    // The whole record is compared, so a change in field order shows up here. Index 8 is the end
    // time, 0.5 because the request was shown without the clock moving on.
    EXPECT_EQ(requests[1].dump(),
        R"(["r",1,"First","placement",["admob"],1,0.5,0.5,0.5,"admob",null,[[0.5,"admob","ready?","yes","show","interstitial"]]])");
    EXPECT_TRUE(requests[300][8].is_null()) << "the request still open at the end has no end";
    EXPECT_EQ(events, 300);
    ASSERT_FALSE(log.empty());
    // Of "before 0" to "before 19" a window of 15 keeps 5 to 19.
    EXPECT_EQ(log.front(), "before 5") << "the lines the window held when the writer came";
    EXPECT_EQ(log.back(), "line 300");
}

TEST(RunReportTest, AWriteThatFailsIsReportedWithTheOptionAndThePath)
{
    Simulation sim;
    ASSERT_TRUE(sim.setup()) << sim.setup().error();
    // On Linux /dev/full opens normally and fails writes with "no space left", so the error has to
    // come from finish() and not from open().
    auto file = OutputFile::open("--report", "/dev/full");
    ASSERT_TRUE(file) << file.error();
    RunReportWriter writer(sim, *file, "full");
    auto done = writer.finish();
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find("--report /dev/full"), std::string::npos) << done.error();
    // The failure is handed out by the first call; a second finish() reports success.
    EXPECT_TRUE(writer.finish()) << "once only";
}

}
}
