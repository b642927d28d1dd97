// The explorer's throughput on the bundled game: CPU time of one thread per simulated game-second over
// whole ten-minute sessions; and its scaling: the wall time of N jobs over a seed range, times N, against one
// job's over the same range in the same run (a ratio of 1.25 is N jobs at 0.8 x N times one job).

#include <pitstop/explore/Exploration.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>

namespace {

using namespace pitstop;

const char* game_folder = PITSTOP_SOURCE_DIR "/game";

double thread_cpu_seconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void ExploreThroughput(benchmark::State& state)
{
    ExploreOptions options { .game = game_folder, .minutes = 10 };
    double cpu = 0, game_seconds = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            double before = thread_cpu_seconds();
            auto result = explore_session(seed++, options);
            cpu += thread_cpu_seconds() - before;
            game_seconds += result.game_seconds;
            benchmark::DoNotOptimize(result.digest);
        }
    }
    state.counters["core_us_per_game_s"] = cpu / game_seconds * 1e6;
    state.counters["game_s_per_core_s"] = game_seconds / cpu;
}
BENCHMARK(ExploreThroughput)->Unit(benchmark::kMillisecond)->Iterations(3);

void ExploreScaling(benchmark::State& state)
{
    const int jobs = int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    auto wall = [&](int n) {
        ExplorationOptions options { .session = { .game = game_folder, .minutes = 10 }, .first = 1,
            .last = std::uint64_t(40 * jobs) };
        options.jobs = n;
        std::ostringstream quiet;
        auto start = std::chrono::steady_clock::now();
        explore(options, quiet);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double one = 0, many = 0;
    for (auto _ : state) {
        one += wall(1);
        many += wall(jobs);
    }
    state.counters["one_job_s"] = one;
    state.counters["n_jobs_s_x_n"] = many * jobs;
    state.counters["jobs"] = jobs;
}
BENCHMARK(ExploreScaling)->Unit(benchmark::kMillisecond)->Iterations(1);

}

BENCHMARK_MAIN();
