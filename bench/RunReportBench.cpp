// The run report over a long session: the bundled game played in the long-session cycles (LongPlay.h) for
// one game-hour and for LONG_SESSION_HOURS (default 15), each once with a run report written as it goes and
// once without (the plain run, the reference), each in a fresh process of this program so that its peak is
// its own. Counters, NAME_1h and NAME_late:
//   report_peak_mb   how far the process's peak resident size (VmHWM) rose above its size just before the
//                    session was made, with the report
//   plain_peak_mb    the same without it
//   report_s         the CPU time (user and system) of the play with the report written as it goes, its end
//                    included
//   plain_s          the same play without it
//   report_mb        the report's size
// The runs with and without the report take turns, so that a slow patch of the machine hits them alike: 21
// turns at one hour, three at the session's end, each value the median; the runner's repetitions give the
// median of those.

#include <pitstop/base/OutputFile.h>
#include <pitstop/inspector/RunReport.h>
#include <pitstop/scenario/ScenarioSession.h>

#include "FreshProcess.h"
#include "LongPlay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace pitstop;
namespace fs = std::filesystem;

const fs::path game = fs::path(PITSTOP_SOURCE_DIR) / "game";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpu_seconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// In a fresh process: plays `hours` of the cycle, with a report into `file` unless it is "-"; prints the
// peak's rise in kB, the play's seconds and the requests the session made.
int play_child(double hours, const char* file)
{
    const long before = bench::status_kb("VmRSS:");
    const double t0 = cpu_seconds();
    std::optional<OutputFile> out;
    if (std::strcmp(file, "-") != 0) {
        auto opened = OutputFile::open("--report", file);
        if (!opened)
            return 2;
        out.emplace(std::move(*opened));
    }
    ScenarioSession session(SimulationOptions { .memory_store = true });
    session.set_base(game);
    auto& sim = session.simulation();
    std::unique_ptr<RunReportWriter> report;
    if (out)
        report = std::make_unique<RunReportWriter>(sim, *out, "bench");
    std::ifstream setup(game / "inspect.scn");
    for (std::string line; std::getline(setup, line);)
        if (!session.execute(line))
            return 2;
    (void)session.execute("load StartUp");
    while (sim.engine().unscaled_time() < hours * 3600)
        for (const char* line : bench::long_play_cycle)
            (void)session.execute(line);
    if (report && !report->finish())
        return 2;
    const double seconds = cpu_seconds() - t0;
    std::printf("%ld %f %llu\n", bench::status_kb("VmHWM:") - before, seconds,
        static_cast<unsigned long long>(sim.trace().requests().end_index()));
    return 0;
}

struct Played {
    double peak_kb = 0, seconds = 0, requests = 0;
};

Played run_child(double hours, const std::string& file)
{
    Played played;
    auto printed = bench::run_self({ "--play-child", std::to_string(hours), file });
    if (!printed || std::sscanf(printed->c_str(), "%lf %lf %lf", &played.peak_kb, &played.seconds, &played.requests) != 3)
        return Played {};
    return played;
}

void RunReportLongSession(benchmark::State& state)
{
    auto given_hours = bench::long_session_hours();
    if (!given_hours) {
        state.SkipWithError(given_hours.error().c_str());
        return;
    }
    const double late = *given_hours;
    const fs::path dir = fs::temp_directory_path() / ("pitstop-report-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto file = (dir / "report.html").string();
    struct Turns {
        std::vector<double> peak_mb, seconds;
    };
    Turns report_1h, plain_1h, report_late, plain_late;
    double report_mb_1h = 0, report_mb_late = 0;
    auto take = [&](Turns& into, double hours, const std::string& to) {
        auto played = run_child(hours, to);
        if (played.requests == 0) {
            state.SkipWithError("the bundled game's session did not play");
            return false;
        }
        into.peak_mb.push_back(played.peak_kb / 1024);
        into.seconds.push_back(played.seconds);
        return true;
    };
    for (auto _ : state) {
        // An hour plays in a tenth of a second, which a busy machine can double: 21 turns of it, so that the
        // median is not one slow patch's.
        bool played = true;
        for (int turn = 0; turn < 21 && played; ++turn)
            played = take(plain_1h, 1, "-") && take(report_1h, 1, file);
        if (!played)
            break;
        report_mb_1h = double(fs::file_size(file)) / 1e6;
        // The session's end plays for seconds, and one slow patch can still take a fifth of one: three turns.
        for (int turn = 0; turn < 3 && played; ++turn)
            played = take(plain_late, late, "-") && take(report_late, late, file);
        if (!played)
            break;
        report_mb_late = double(fs::file_size(file)) / 1e6;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.counters["hours"] = late;
    state.counters["report_peak_mb_1h"] = median(report_1h.peak_mb);
    state.counters["report_peak_mb_late"] = median(report_late.peak_mb);
    state.counters["plain_peak_mb_1h"] = median(plain_1h.peak_mb);
    state.counters["plain_peak_mb_late"] = median(plain_late.peak_mb);
    state.counters["report_s_1h"] = median(report_1h.seconds);
    state.counters["report_s_late"] = median(report_late.seconds);
    state.counters["plain_s_1h"] = median(plain_1h.seconds);
    state.counters["plain_s_late"] = median(plain_late.seconds);
    state.counters["report_mb_1h"] = report_mb_1h;
    state.counters["report_mb_late"] = report_mb_late;
}
BENCHMARK(RunReportLongSession)->Iterations(1)->Unit(benchmark::kSecond);

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--play-child") == 0)
        return play_child(std::atof(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
