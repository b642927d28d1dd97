// The Chrome trace file checked against its description in docs/trace.md: every event written is a row of
// the documented table (category, phase, name, process, arguments), lanes are named, and requests hold
// their steps.

#include <pitstop/base/ReadFile.h>
#include <pitstop/simulation/ChromeTrace.h>
#include <pitstop/scenario/Scenario.h>
#include <pitstop/scenario/ScenarioRunner.h>
#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using namespace pitstop;
using nlohmann::json;

// One row of the documented table in a form that can be matched. An event fits a row when
// category, phase and name all agree; the process and the arguments are checked only after that,
// so a wrong one is reported against its row.
struct EventRule {
    std::string cat, ph;
    std::regex name;
    std::string name_text;
    int pid = 0;
    std::set<std::string> required, optional;
};

// Splits a table row at its bars and trims the spaces. The first character is dropped so that the
// leading bar makes no empty cell, and a closing bar adds none: "| `run` | `i` |" gives "`run`"
// and "`i`". The row must not be empty, or substr throws.
std::vector<std::string> cells(const std::string& row)
{
    std::vector<std::string> out;
    std::stringstream in(row.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) {
        auto first = cell.find_first_not_of(' ');
        auto last = cell.find_last_not_of(' ');
        // A blank cell is kept as an empty string, so the cells after it stay at their column's
        // index.
        out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return out;
}

std::string unquoted(std::string s)
{
    std::erase(s, '`');
    return s;
}

// The rows of the "Events" table.
std::vector<EventRule> documented_events()
{
    // An EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. An
    // unreadable document leaves the text empty and so gives no rules.
    auto text = read_file(PITSTOP_SOURCE_DIR "/docs/trace.md");
    EXPECT_TRUE(text) << text.error();
    std::vector<EventRule> rules;
    std::stringstream in(text.value_or(""));
    bool in_events = false;
    for (std::string line; std::getline(in, line);) {
        // The heading must match to the letter; the next one of the same level ends the table.
        if (line.starts_with("### "))
            in_events = line == "### Events";
        // Rows that describe an event begin with a backquoted category, which passes over the
        // table's header and its separator line.
        if (!in_events || !line.starts_with("| `"))
            continue;
        auto c = cells(line);
        if (c.size() < 5)
            continue;
        EventRule rule;
        rule.cat = unquoted(c[0]);
        rule.ph = unquoted(c[1]);
        rule.name_text = unquoted(c[2]);
        // Each star stands for at least one character: "* on screen" matches "interstitial on
        // screen" but not " on screen" alone. Other characters go into the regex as they are, so a
        // name with regex signs in it would not be matched literally.
        rule.name = std::regex(std::regex_replace(rule.name_text, std::regex(R"(\*)"), ".+"));
        // This cell must start with a plain number; std::stoi throws on anything else, a backquote
        // included.
        rule.pid = std::stoi(c[3]);
        std::stringstream args(unquoted(c[4]));
        // The argument names are split at commas, and a closing question mark makes one optional:
        // "id, reason?" requires id and allows reason.
        for (std::string arg; std::getline(args, arg, ',');) {
            arg.erase(0, arg.find_first_not_of(' '));
            // A blank name is dropped here because back() on an empty string is undefined.
            if (arg.empty())
                continue;
            if (arg.back() == '?')
                rule.optional.insert(arg.substr(0, arg.size() - 1));
            else
                rule.required.insert(arg);
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The first matching row in table order wins, so a row with an exact name has to stand above a
// starred one of the same category and phase. The pointer leads into the given vector and is good
// only as long as that lives unchanged; null means no row fits.
const EventRule* rule_of(const std::vector<EventRule>& rules, const json& e)
{
    for (const auto& s : rules)
        if (s.cat == e.value("cat", "") && s.ph == e.value("ph", "") && std::regex_match(e.value("name", ""), s.name))
            return &s;
    return nullptr;
}

// Checks every event against the table and the lane rules; returns the documented rows that were met.
std::set<std::string> check_against_description(const json& file)
{
    const auto rules = documented_events();
    // A floor on the row count tells a renamed heading or a changed table layout apart from events
    // that are really undocumented.
    EXPECT_GE(rules.size(), 20u) << "the Events table of docs/trace.md was not found";
    std::set<std::string> met;
    EXPECT_TRUE(file.contains("traceEvents") && file["traceEvents"].is_array());
    std::set<std::pair<int, int>> named_lanes;
    std::set<int> named_processes;
    // The names are gathered in a pass of their own, so the metadata may stand anywhere in the
    // file, even after the events it names.
    for (const auto& e : file["traceEvents"])
        if (e["ph"] == "M") {
            EXPECT_TRUE(e["args"].contains("name") || e["args"].contains("sort_index")) << e.dump();
            // A lane is the pair of process and thread id, as the same thread id under two
            // processes means two lanes.
            if (e["name"] == "thread_name")
                named_lanes.insert({ e["pid"].get<int>(), e["tid"].get<int>() });
            if (e["name"] == "process_name")
                named_processes.insert(e["pid"].get<int>());
        }
    for (const auto& e : file["traceEvents"]) {
        if (e["ph"] == "M")
            continue;
        const auto* rule = rule_of(rules, e);
        if (!rule) {
            ADD_FAILURE() << "not in docs/trace.md: " << e.dump();
            continue;
        }
        met.insert(rule->cat + "/" + rule->ph + "/" + rule->name_text);
        EXPECT_EQ(e["pid"], rule->pid) << e.dump();
        EXPECT_TRUE(named_processes.contains(e["pid"].get<int>())) << e.dump();
        EXPECT_TRUE(named_lanes.contains({ e["pid"].get<int>(), e["tid"].get<int>() })) << "unnamed lane: " << e.dump();
        EXPECT_TRUE(e["ts"].is_number() && e["ts"].get<double>() >= 0) << e.dump();
        std::set<std::string> keys;
        for (const auto& [key, value] : e["args"].items()) {
            keys.insert(key);
            EXPECT_TRUE(rule->required.contains(key) || rule->optional.contains(key)) << key << " in " << e.dump();
            // The conditional covers both comparisons: id and request must be integers, and all
            // other arguments strings, even those that hold numbers, such as bytes.
            EXPECT_TRUE(key == "id" || key == "request" ? value.is_number_integer() : value.is_string()) << key << " in " << e.dump();
        }
        // The loop above finds arguments the table does not know; this one finds those it requires
        // and the event lacks.
        for (const auto& key : rule->required)
            EXPECT_TRUE(keys.contains(key)) << "missing " << key << " in " << e.dump();
        if (e["ph"] == "X")
            EXPECT_TRUE(e["dur"].is_number() && e["dur"].get<double>() >= 0) << e.dump();
        // An instant event's scope: "t" draws it on its thread, "g" across the whole trace.
        if (e["ph"] == "i")
            EXPECT_TRUE(e["s"] == "t" || e["s"] == "g") << e.dump();
        // Viewers pair the begin and end of an asynchronous span by its id.
        if (e["ph"] == "b" || e["ph"] == "e")
            EXPECT_TRUE(e.contains("id")) << e.dump();
    }
    return met;
}

json written(const Trace& trace)
{
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's file.
    auto file = std::filesystem::temp_directory_path() / ("pitstop-trace-" + std::to_string(::getpid()) + ".json");
    auto result = write_chrome_trace(trace, file);
    EXPECT_TRUE(result) << result.error();
    auto text = read_file(file);
    // Removed before the parse, so that malformed JSON, on which parse throws, leaves no file
    // behind.
    std::filesystem::remove(file);
    EXPECT_TRUE(text) << text.error();
    return json::parse(text.value_or("{}"));
}

// One of each kind of record, as the components make them.
void record_every_kind(Trace& t)
{
    // Records take the time last set, so each set_clock must come before the events it dates. The
    // tests below rely on these times: opened at 0.2 s, closed at 0.5 s.
    t.set_clock(1, 0.1, 0.1);
    t.event({ .kind = TraceKind::Run, .name = "app start" });
    t.event({ .kind = TraceKind::Run, .name = "command", .args = { { "line", "3" }, { "text", "phase race" } } });
    t.event({ .kind = TraceKind::Run, .name = "phase", .args = { { "name", "race" } } });
    t.event({ .kind = TraceKind::Run, .name = "scene load", .args = { { "scene", "Race" } } });
    t.event({ .kind = TraceKind::Setup, .network = AdNetwork::AdMob, .name = "initialised", .args = { { "app id", "ca-app" } } });
    t.event({ .kind = TraceKind::Setup, .network = AdNetwork::Chartboost, .name = "ids",
        .args = { { "app id", "a" }, { "app signature", "s" } } });
    // The returned id ties the later steps, outcome and SDK events to this request. The order
    // names admob too, but it gets no step because applovin answers before its turn.
    int shown = t.begin_request("Pause", AdSystem::Placement, { "unity", "applovin", "admob" });
    t.step(shown, AdNetwork::Unity, "ready?", "no", "skip", "interstitial");
    t.step(shown, AdNetwork::AppLovin, "ready?", "yes", "show", "interstitial");
    t.shown(shown, AdNetwork::AppLovin);
    t.set_clock(2, 0.2, 0.2);
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AppLovin, .request = shown, .name = "opened",
        .args = { { "format", "interstitial" } } });
    t.set_clock(5, 0.5, 0.5);
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AppLovin, .request = shown, .name = "closed",
        .args = { { "format", "interstitial" } } });
    int none = t.begin_request("ShowBannerAd", AdSystem::Server, { "admob" });
    t.step(none, AdNetwork::AdMob, "", "", "show", "banner");
    t.nothing_shown(none, "not set up");
    t.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .name = "failed to load",
        .args = { { "format", "banner" }, { "reason", "No fill" } } });
    // Recorded when the download completes, at 0.5 s with a duration of 0.25 s, so its span has to
    // begin at 0.25 s.
    t.event({ .kind = TraceKind::Download, .name = "http",
        .args = { { "url", "http://x/a.json" }, { "status", "200" }, { "bytes", "12" }, { "duration", "0.25" },
            { "error", "" }, { "digest", "5b7a2f8e4e5f4c01" }, { "body", "{\"Version\":3}" } } });
    t.event({ .kind = TraceKind::Download, .name = "cache write",
        .args = { { "file", "a.json" }, { "bytes", "12" }, { "written", "true" }, { "digest", "5b7a2f8e4e5f4c01" } } });
    t.event({ .kind = TraceKind::Run, .name = "open url", .args = { { "url", "https://play.example.com/store/apps/details?id=a" } } });
    t.event({ .kind = TraceKind::Reward, .name = "credited",
        .args = { { "tier", "0" }, { "watched", "1" }, { "coins", "50" }, { "balance", "50" } } });
    t.event({ .kind = TraceKind::Purchase, .name = "gun bought", .args = { { "gun", "1" }, { "price", "40" }, { "balance", "10" } } });
    t.set_clock(9, 0.9, 0.9);
    // Left without an outcome on purpose: it is the open request that
    // RequestsSpanTheirStepsAndOutcome looks for.
    t.begin_request("GameEnd", AdSystem::Placement, {});
    t.event({ .kind = TraceKind::Run, .name = "restart" });
}

Trace every_kind()
{
    Trace t;
    record_every_kind(t);
    return t;
}

// Sorted texts compare two files whatever order their events were written in, while an event
// missing or written twice still makes them differ.
std::vector<std::string> sorted_events(const json& file)
{
    std::vector<std::string> out;
    for (const auto& e : file["traceEvents"])
        out.push_back(e.dump());
    std::sort(out.begin(), out.end());
    return out;
}

// The matches keep the file's order, so for a download the first is its begin and the second its
// end.
std::vector<json> named(const json& file, const std::string& name)
{
    std::vector<json> out;
    for (const auto& e : file["traceEvents"])
        if (e["name"] == name && e["ph"] != "M")
            out.push_back(e);
    return out;
}

TEST(ChromeTrace, EveryKindOfRecordIsWrittenAsDocumented)
{
    auto file = written(every_kind());
    auto met = check_against_description(file);
    // The check alone would pass if a kind of event were not written at all, so the rows that must
    // appear are listed.
    for (const char* row : { "request/X/*", "step/i/*", "outcome/i/shown by *", "outcome/i/nothing shown", "sdk/i/opened",
             "sdk/i/closed", "sdk/i/failed to load", "screen/X/* on screen", "setup/i/initialised", "setup/i/ids",
             "reward/i/credited", "purchase/i/gun bought", "download/b/http", "download/e/http", "download/i/cache write",
             "run/i/app start", "run/i/restart", "run/i/phase", "run/i/command", "run/i/open url", "phase/X/*" })
        EXPECT_TRUE(met.contains(row)) << row;
}

TEST(ChromeTrace, RequestsSpanTheirStepsAndOutcome)
{
    auto file = written(every_kind());
    auto pause = named(file, "Pause");
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause[0]["args"]["outcome"], "shown");
    EXPECT_EQ(pause[0]["args"]["shown by"], "applovin");
    EXPECT_EQ(pause[0]["args"]["order"], "unity applovin admob");
    auto step = named(file, "applovin ready?");
    ASSERT_EQ(step.size(), 1u);
    // Sharing the request's lane and lying within its time is what makes a viewer draw the step
    // inside the request.
    EXPECT_EQ(step[0]["tid"], pause[0]["tid"]);
    EXPECT_EQ(step[0]["args"]["answer"], "yes");
    EXPECT_GE(step[0]["ts"].get<double>(), pause[0]["ts"].get<double>());
    EXPECT_LE(step[0]["ts"].get<double>(), pause[0]["ts"].get<double>() + pause[0]["dur"].get<double>());
    // The ad's time on screen is a slice of its network's lane.
    auto screen = named(file, "interstitial on screen");
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_DOUBLE_EQ(screen[0]["ts"].get<double>(), 0.2e6);
    // The file counts in microseconds: 0.5 s less 0.2 s is 0.3 s, or 300000.
    EXPECT_DOUBLE_EQ(screen[0]["dur"].get<double>(), 0.3e6);
    // An open request runs to the end of the trace; the HTTP span starts its duration before it completed.
    auto open = named(file, "GameEnd");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]["args"]["outcome"], "open");
    auto http = named(file, "http");
    ASSERT_EQ(http.size(), 2u);
    EXPECT_DOUBLE_EQ(http[0]["ts"].get<double>(), 0.25e6);
}

// Times made of binary fractions print as their digits: 1/60 s frames summed, a duration of one third.
TEST(ChromeTrace, TimesAndDurationsCarryNoFloatingPointNoise)
{
    Trace trace;
    double clock = 0;
    // Six sixtieths make 0.1 s, but a sum of doubles can land just beside it, which would print as
    // a long row of nines.
    for (int i = 0; i < 6; ++i)
        clock += 1.0 / 60;
    trace.set_clock(6, clock, clock);
    int id = trace.begin_request("Pause", AdSystem::Placement, {});
    trace.set_clock(26, clock + 1.0 / 3, clock + 1.0 / 3);
    trace.nothing_shown(id, "nobody ready");
    auto text = chrome_trace_json(trace).dump();
    auto pause = named(chrome_trace_json(trace), "Pause");
    ASSERT_EQ(pause.size(), 1u);
    // The printed text is compared, as a comparison of numbers would let a tiny error through. A
    // third of a second shows the rounding to three decimals: 333333.333.
    EXPECT_EQ(pause[0]["ts"].dump(), "100000.0");
    EXPECT_EQ(pause[0]["dur"].dump(), "333333.333");
    EXPECT_EQ(text.find("99999"), std::string::npos) << text;
}

TEST(ChromeTrace, APlayedScenarioIsWrittenAsDocumented)
{
    // Here the records come from a played session instead of being made by hand, so a component
    // that writes an undocumented name or argument is found as well.
    auto parsed = parse_scenario("played", R"(game game
sdk admob interstitial nofill
sdk unity video ready
serve /ads.json file docs/three_apps.json
phase start
load StartUp
wait 3
call Ads#AdsCallingManager.ShowRewardedAd
frames 3
phase again
restart
load StartUp
frames 2
)");
    ASSERT_TRUE(parsed) << parsed.error();
    auto& scenario = *parsed;
    Simulation sim;
    std::ostringstream out, err;
    auto outcome = ScenarioRunner(out, err).run(scenario, sim, PITSTOP_SOURCE_DIR "/tests/scenarios/ads-server", {});
    ASSERT_FALSE(outcome.stopped) << err.str();
    auto file = written(sim.trace());
    auto met = check_against_description(file);
    for (const char* row : { "request/X/*", "step/i/*", "outcome/i/shown by *", "sdk/i/opened", "sdk/i/closed",
             "sdk/i/failed to load", "setup/i/initialised", "setup/i/ad unit", "download/b/http", "run/i/restart", "phase/X/*" })
        EXPECT_TRUE(met.contains(row)) << row;
    // The same session writes the same file.
    Simulation again;
    // A fresh simulation plays the same scenario; a value in the trace that changed from run to
    // run would make the two texts differ.
    ScenarioRunner(out, err).run(scenario, again, PITSTOP_SOURCE_DIR "/tests/scenarios/ads-server", {});
    EXPECT_EQ(chrome_trace_json(again.trace()).dump(), chrome_trace_json(sim.trace()).dump());
}

// The file is written as the trace goes: what leaves a window of one request and two events is in it all
// the same, and nothing is in it twice.
TEST(ChromeTrace, AFileWrittenThroughASmallWindowHoldsTheWholeTrace)
{
    Trace small(TraceLimits { .requests = 1, .events = 2 });
    std::ostringstream text;
    // The writer is attached before the first record, since an event that has left the window can
    // no longer be read from the trace.
    ChromeTraceWriter writer(small, text);
    record_every_kind(small);
    ASSERT_TRUE(writer.finish());
    // Shows that the window did overflow; without dropped events the comparison below would prove
    // nothing about it.
    ASSERT_GT(small.events().dropped(), 0u);
    EXPECT_EQ(sorted_events(json::parse(text.str())), sorted_events(chrome_trace_json(every_kind())));
}

TEST(ChromeTrace, AFileThatCannotBeWrittenIsAnError)
{
    auto result = write_chrome_trace(Trace {}, "/nonexistent-folder/trace.json");
    ASSERT_FALSE(result);
    // The message must give both the path and the system's reason.
    EXPECT_NE(result.error().find("/nonexistent-folder/trace.json: cannot be opened: No such file or directory"), std::string::npos) << result.error();
}

}
