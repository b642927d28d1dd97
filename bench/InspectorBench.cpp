// What the inspector costs the game's main thread, on the bundled game at its main menu, against frames of
// the same game without it, in the same run.
//   frame_us      a frame alone (the reference)
//   idle_us       a frame plus the main loop's inspector work with no page connected: the empty queue, the
//                 recorder's frame count and the look at the event stream's clients
//   connected_us  the same with one page on the Screen panel: the change message every frame, and the
//                 tree and the new log lines four times a second (every 15th frame at 60 frames a second)
// The bundled game's main menu frame takes well under a microsecond, far less than the inspector's JSON for
// a page, so the measure of its cost is the share of a frame's time at 60 frames a second: connected_extra_us
// (connected_us - frame_us) against frame_time_us (1/60 s), at most 0.1. idle_extra_us is what the
// inspector adds with no page connected, idle_ratio that against the frame alone.

#include <pitstop/inspector/EventFeed.h>
#include <pitstop/inspector/Inspector.h>
#include <pitstop/inspector/MainThreadQueue.h>
#include <pitstop/simulation/Simulation.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

namespace {

using namespace pitstop;
namespace fs = std::filesystem;

const fs::path game = fs::path(PITSTOP_SOURCE_DIR) / "game";

void InspectorFrame(benchmark::State& state)
{
    Simulation sim;
    Inspector inspector(sim, InspectorSetup { game, "StartUp" });
    bool ok = done(inspector.play_line("game " + game.string(), fs::current_path()));
    std::ifstream setup(game / "inspect.scn");
    for (std::string line; ok && std::getline(setup, line);)
        ok = done(inspector.play_line(line, game));
    ok = ok && done(inspector.play_line("load StartUp", game)) && done(inspector.play_line("wait 4", game));
    if (!ok || sim.engine().active_scene_name() != "MainMenu") {
        state.SkipWithError("the bundled game did not reach its main menu");
        return;
    }
    MainThreadQueue queue;
    EventFeed feed;
    auto handler = [&](const ApiRequest& r) { return inspector.handle(r); };
    std::size_t log_seen = 0;
    // The main loop's part after each frame, as run_inspector does it.
    auto frame_with_inspector = [&] {
        benchmark::DoNotOptimize(sim.frame());
        queue.serve(handler);
        inspector.after_frames(1);
        if (feed.clients() > 0)
            feed.publish(inspector.change_message());
    };

    using Clock = std::chrono::steady_clock;
    constexpr int frames = 600;
    double frame_s = 0, idle_s = 0, connected_s = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i)
            benchmark::DoNotOptimize(sim.frame());
        auto t1 = Clock::now();
        for (int i = 0; i < frames; ++i)
            frame_with_inspector();
        auto t2 = Clock::now();
        feed.join();
        for (int i = 0; i < frames; ++i) {
            frame_with_inspector();
            if (i % 15 == 0) {
                auto tree = inspector.handle(ApiRequest { "GET", "/api/tree", {}, "" });
                auto log = inspector.handle(ApiRequest { "GET", "/api/log", { { "since", std::to_string(log_seen) } }, "" });
                log_seen = sim.log().lines().size();
                benchmark::DoNotOptimize(tree.body.data());
                benchmark::DoNotOptimize(log.body.data());
            }
        }
        feed.leave();
        auto t3 = Clock::now();
        frame_s += std::chrono::duration<double>(t1 - t0).count();
        idle_s += std::chrono::duration<double>(t2 - t1).count();
        connected_s += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations()) * frames;
    state.counters["frame_us"] = frame_s / n * 1e6;
    state.counters["idle_us"] = idle_s / n * 1e6;
    state.counters["connected_us"] = connected_s / n * 1e6;
    state.counters["idle_extra_us"] = (idle_s - frame_s) / n * 1e6;
    state.counters["idle_ratio"] = idle_s / frame_s;
    state.counters["connected_extra_us"] = (connected_s - frame_s) / n * 1e6;
    state.counters["frame_time_us"] = 1e6 / 60;
}
BENCHMARK(InspectorFrame)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
