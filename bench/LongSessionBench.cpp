// Costs over a long session: the bundled game played in race and store cycles with a restart each, through
// the inspector as `pitstop inspect` plays it, probed at the first game-hour and again late in the session.
// A probe plays the same few seconds at the main menu and measures:
//   frame_us         a frame alone
//   idle_ratio       frames with the inspector's main-loop work and no page, against frames alone
//   PANEL_us         one refresh of each panel's API call as the page makes it (the Requests panel asks
//                    from its oldest open request, or for what is new)
//   PANEL_share      a 60 fps frame with one page on that panel (the change message every frame, the panel's
//                    call every 15th frame) against the frame's own time, 16,667 us: (16,667 + extra) / 16,667
//   rss_mb           the resident size
// and, before the probes, the Recording panel's first look (a page opened or reloaded on the session):
//   recording_first_us   the newest 1,000 lines, as the page asks for them
//   recording_whole_us   the whole recording from its start, as a page without that bound would read it
//   recording_lines      the lines recorded
// Each counter comes as NAME_early (at the first game-hour) and NAME_late (at the session's end), so a row
// reads late against early. The session's length is LONG_SESSION_HOURS (default 15); the bench table's
// run uses the default.

#include <pitstop/inspector/EventFeed.h>
#include <pitstop/inspector/Inspector.h>
#include <pitstop/simulation/Simulation.h>

#include "FreshProcess.h"
#include "LongPlay.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pitstop;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path game = fs::path(PITSTOP_SOURCE_DIR) / "game";

// The resident size once the allocator has handed back what it holds free, so the figure is what the
// session keeps and not what an earlier repetition left in the allocator's free lists.
double rss_mb()
{
    ::malloc_trim(0);
    return double(bench::status_kb("VmRSS:")) / 1024.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Panel {
    const char* name;
    const char* path;
};
const Panel panels[] = { { "screen", "/api/tree" }, { "networks", "/api/networks" }, { "requests", "/api/requests" },
    { "player", "/api/prefs" }, { "downloads", "/api/downloads" }, { "log", "/api/log" },
    { "recording", "/api/recording" } };

class Session {
public:
    Session() : inspector_(sim_, InspectorSetup { game, "StartUp" })
    {
        ok_ = done(inspector_.play_line("game " + game.string(), fs::current_path()));
        std::ifstream setup(game / "inspect.scn");
        for (std::string line; ok_ && std::getline(setup, line);)
            ok_ = done(inspector_.play_line(line, game));
    }
    bool ok() const { return ok_; }

    // Plays cycles until the unscaled clock reaches `seconds`.
    void play_until(double seconds)
    {
        while (sim_.engine().unscaled_time() < seconds)
            for (const char* line : bench::long_play_cycle)
                (void)inspector_.play_line(line, game); // a press that finds its button hidden is no matter
    }

    // What the page asks of a panel, as the page asks it.
    ApiRequest ask(const Panel& panel)
    {
        ApiRequest r { "GET", panel.path, {}, "" };
        if (std::string_view(panel.name) == "requests")
            r.params["from"] = std::to_string(requests_from());
        if (std::string_view(panel.name) == "log")
            r.params["since"] = std::to_string(log_seen_);
        if (std::string_view(panel.name) == "recording") {
            r.params["from"] = std::to_string(recorded_seen_);
            r.params["last"] = "1000"; // the lines the Recording panel shows
        }
        return r;
    }
    // The page's bookkeeping after an answer, outside the timings.
    void seen(const Panel& panel, const ApiResponse& response)
    {
        if (std::string_view(panel.name) == "log")
            log_seen_ = sim_.log().lines().end_index();
        if (std::string_view(panel.name) != "requests" && std::string_view(panel.name) != "recording")
            return;
        auto body = nlohmann::json::parse(response.body, nullptr, false);
        if (std::string_view(panel.name) == "recording") {
            if (body.is_object())
                recorded_seen_ = body["end"].get<std::uint64_t>();
            return;
        }
        if (!body.is_object())
            return;
        for (const auto& r : body["requests"])
            finished_[r["id"].get<int>()] = r["finished"].get<bool>();
        // The page keeps what it was told; a long session's would grow without end, so this one keeps the newest.
        while (finished_.size() > 5000)
            finished_.erase(finished_.begin());
    }

    // The probe: the same few seconds at the main menu, then turns of frames alone, with the inspector and
    // no page, and with one page on each panel.
    void begin_probe()
    {
        (void)inspector_.play_line("restart", game);
        (void)inspector_.play_line("load StartUp", game);
        (void)inspector_.play_line("wait 4", game);
    }
    void probe_turn()
    {
        constexpr int frames = 600;
        auto frame_with_inspector = [&] {
            benchmark::DoNotOptimize(sim_.frame());
            inspector_.after_frames(1);
            if (feed_.clients() > 0)
                feed_.publish(inspector_.change_message());
        };
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i)
            benchmark::DoNotOptimize(sim_.frame());
        auto t1 = Clock::now();
        for (int i = 0; i < frames; ++i)
            frame_with_inspector();
        auto t2 = Clock::now();
        const double frame_us = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
        plain_.push_back(frame_us);
        idle_.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / frames / frame_us);
        for (const auto& panel : panels) {
            feed_.join();
            double calls_us = 0;
            auto p0 = Clock::now();
            for (int i = 0; i < frames; ++i) {
                frame_with_inspector();
                if (i % 15 == 0) {
                    auto request = ask(panel);
                    auto c0 = Clock::now();
                    auto response = inspector_.handle(request);
                    calls_us += std::chrono::duration<double, std::micro>(Clock::now() - c0).count();
                    benchmark::DoNotOptimize(response.body.data());
                    seen(panel, response);
                }
            }
            auto p1 = Clock::now();
            feed_.leave();
            const double with_page_us = std::chrono::duration<double, std::micro>(p1 - p0).count() / frames;
            refresh_[panel.name].push_back(calls_us / (frames / 15));
            page_[panel.name].push_back((1e6 / 60 + std::max(0.0, with_page_us - frame_us)) / (1e6 / 60));
        }
    }
    void forget_turns()
    {
        plain_.clear();
        idle_.clear();
        refresh_.clear();
        page_.clear();
    }
    void report(benchmark::State& state, const std::string& when)
    {
        state.counters["frame_us_" + when] = median(plain_);
        state.counters["idle_ratio_" + when] = median(idle_);
        for (const auto& panel : panels) {
            state.counters[std::string(panel.name) + "_us_" + when] = median(refresh_[panel.name]);
            state.counters[std::string(panel.name) + "_share_" + when] = median(page_[panel.name]);
        }
    }

    // The Recording panel's first look (a page opened or reloaded): the newest lines it shows, and beside it
    // the whole recording, which a page without that bound would read. Medians of five.
    void first_look(benchmark::State& state, const std::string& when)
    {
        std::vector<double> shown, whole;
        for (int i = 0; i < 5; ++i)
            for (auto* times : { &shown, &whole }) {
                ApiRequest r { "GET", "/api/recording", { { "from", "0" } }, "" };
                if (times == &shown)
                    r.params["last"] = "1000";
                auto c0 = Clock::now();
                auto response = inspector_.handle(r);
                times->push_back(std::chrono::duration<double, std::micro>(Clock::now() - c0).count());
                benchmark::DoNotOptimize(response.body.data());
            }
        state.counters["recording_first_us_" + when] = median(shown);
        state.counters["recording_whole_us_" + when] = median(whole);
        state.counters["recording_lines_" + when] = double(inspector_.recorder().count());
    }

    Simulation& sim() { return sim_; }

private:
    int requests_from() const
    {
        for (const auto& [id, finished] : finished_)
            if (!finished)
                return id;
        return finished_.empty() ? 1 : finished_.rbegin()->first + 1;
    }

    Simulation sim_;
    Inspector inspector_;
    bool ok_ = false;
    std::uint64_t log_seen_ = 0;
    std::uint64_t recorded_seen_ = 0;
    std::map<int, bool> finished_;
    EventFeed feed_;
    std::vector<double> plain_, idle_;
    std::map<std::string, std::vector<double>> refresh_, page_;
};

void LongSession(benchmark::State& state)
{
    auto given_hours = bench::long_session_hours();
    if (!given_hours) {
        state.SkipWithError(given_hours.error().c_str());
        return;
    }
    const double hours = *given_hours;
    for (auto _ : state) {
        // The long session's memory at its first hour and at its end, before anything else is made.
        auto late = std::make_unique<Session>();
        if (!late->ok()) {
            state.SkipWithError("the bundled game's set-up did not play");
            return;
        }
        late->play_until(3600);
        state.counters["rss_mb_early"] = rss_mb();
        late->play_until(3600 * hours);
        state.counters["rss_mb_late"] = rss_mb();
        // A session at its first hour beside it, probed in turns with it, so a slow patch of the machine hits
        // both.
        Session early;
        early.play_until(3600);
        early.first_look(state, "early");
        late->first_look(state, "late");
        early.begin_probe();
        late->begin_probe();
        // The first turn is a warm-up, not counted: the page's first look at each panel catches up with the
        // whole session (the recording's newest lines, every request still held).
        for (int turn = 0; turn < 12; ++turn) {
            early.probe_turn();
            late->probe_turn();
            if (turn == 0) {
                early.forget_turns();
                late->forget_turns();
            }
        }
        early.report(state, "early");
        late->report(state, "late");
        state.counters["hours"] = hours;
        state.counters["requests"] = double(late->sim().trace().requests().end_index());
        state.counters["log_lines"] = double(late->sim().log().lines().end_index());
        state.counters["events"] = double(late->sim().trace().events().end_index());
        std::size_t stored = 0;
        for (const auto& entry : late->sim().prefs().entries())
            if (auto* text = std::get_if<std::string>(&entry.value))
                stored += text->size();
        state.counters["store_keys"] = double(late->sim().prefs().entries().size());
        state.counters["store_text_bytes"] = double(stored);
    }
}
BENCHMARK(LongSession)->Iterations(1)->Unit(benchmark::kSecond);

}

BENCHMARK_MAIN();
