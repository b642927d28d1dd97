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
#include <pitstop/inspector/InspectorServer.h>
#include <pitstop/inspector/MainThreadQueue.h>
#include <pitstop/simulation/Simulation.h>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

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

// The Log panel opening on a log of 100,000 lines: a client on one kept-alive connection asks /api/log for
// the lines since the last it has, page after page, and parses each answer, as the page does, through the
// inspector's own HTTP server with the game's main thread answering between frames.
//   log_ms        until the client holds every line (at most 2,000: the Log panel's budget)
//   plain_ms      the same client reading the very same answers from a bare cpp-httplib server that has
//                 them ready (no main-thread hand-over, no JSON written): the reference
constexpr std::size_t log_lines = 100'000;
constexpr const char* bench_token = "bench-token-0123456789";

// The inspector of `sim` behind its own HTTP server, its queue answered by the thread that runs the
// benchmark, as the game's main thread answers it between frames.
struct ServedInspector {
    explicit ServedInspector(Simulation& sim)
        : inspector(sim, InspectorSetup { game, "StartUp" })
        , server(queue, feed)
        , port(server.start(0, bench_token))
    {
    }
    ~ServedInspector() { server.stop(); }

    // Runs `client` on a thread of its own and serves the queue until it returns.
    template <class Client> void serve_while(Client client)
    {
        auto handler = [&](const ApiRequest& r) { return inspector.handle(r); };
        std::atomic<bool> done { false };
        std::thread thread([&] {
            client();
            done = true;
            queue.wake();
        });
        while (!done) {
            queue.serve(handler);
            queue.wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(16));
        }
        thread.join();
    }

    Inspector inspector;
    MainThreadQueue queue;
    EventFeed feed;
    InspectorServer server;
    Result<int> port;
};

// Reads the log from line 0 until `total`; the lines it got, in order, or fewer on a failure.
std::size_t read_log(int port, std::size_t total)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_bearer_token_auth(bench_token);
    std::size_t have = 0;
    while (have < total) {
        auto answer = client.Get("/api/log?since=" + std::to_string(have));
        if (!answer || answer->status != 200)
            return have;
        auto page = nlohmann::json::parse(answer->body);
        if (page["lines"].empty() || page["from"].get<std::size_t>() != have)
            return have;
        have += page["lines"].size();
    }
    return have;
}

void InspectorLogServe(benchmark::State& state)
{
    Simulation sim;
    sim.log().set_capacity(log_lines);
    for (std::size_t i = 0; i < log_lines; ++i)
        sim.log().info("didFailToLoadInterstitial: NoAdFound at location Static (line " + std::to_string(i) + ")");
    ServedInspector served(sim);
    if (!served.port) {
        state.SkipWithError(served.port.error().c_str());
        return;
    }
    // The same answers, ready, from a bare server.
    std::vector<std::pair<std::size_t, std::string>> pages;
    for (std::size_t since = 0; since < log_lines;) {
        auto answer = served.inspector.handle(ApiRequest { "GET", "/api/log", { { "since", std::to_string(since) } }, "" });
        pages.emplace_back(since, answer.body);
        since += nlohmann::json::parse(answer.body)["lines"].size();
    }
    httplib::Server plain;
    plain.set_tcp_nodelay(true);
    plain.Get("/api/log", [&](const httplib::Request& request, httplib::Response& response) {
        auto since = std::stoull(request.get_param_value("since"));
        auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.first == since; });
        response.set_content(it == pages.end() ? std::string("{}") : it->second, "application/json");
    });
    const int plain_port = plain.bind_to_any_port("127.0.0.1");
    std::thread plain_thread([&] { plain.listen_after_bind(); });
    while (!plain.is_running())
        std::this_thread::yield();

    using Clock = std::chrono::steady_clock;
    double log_s = 0, plain_s = 0;
    bool whole = true;
    for (auto _ : state) {
        // The inspector's way: the client on its own thread, the main thread serving the queue meanwhile.
        std::size_t got = 0;
        auto t0 = Clock::now();
        served.serve_while([&] { got = read_log(*served.port, log_lines); });
        auto t1 = Clock::now();
        auto plain_got = read_log(plain_port, log_lines);
        auto t2 = Clock::now();
        whole = whole && got == log_lines && plain_got == log_lines;
        log_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    plain.stop();
    plain_thread.join();
    if (!whole) {
        state.SkipWithError("a client did not get every line in order");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["log_ms"] = log_s / n * 1e3;
    state.counters["plain_ms"] = plain_s / n * 1e3;
    state.counters["lines"] = static_cast<double>(log_lines);
}
BENCHMARK(InspectorLogServe)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page's small requests one after another on one kept-alive connection (/api/state, as a page asks
// between panels), through the inspector's server with the main thread answering.
//   request_us    a request's round trip, median of 500
void InspectorSmallRequest(benchmark::State& state)
{
    Simulation sim;
    ServedInspector served(sim);
    if (!served.port) {
        state.SkipWithError(served.port.error().c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    bool answered = true;
    for (auto _ : state) {
        served.serve_while([&] {
            httplib::Client http("127.0.0.1", *served.port);
            http.set_keep_alive(true);
            http.set_bearer_token_auth(bench_token);
            for (int i = 0; i < 500; ++i) {
                auto t0 = Clock::now();
                auto answer = http.Get("/api/state");
                times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
                answered = answered && answer && answer->status == 200;
            }
        });
    }
    if (!answered) {
        state.SkipWithError("a request was not answered");
        return;
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    state.counters["request_us"] = times[times.size() / 2] * 1e6;
}
BENCHMARK(InspectorSmallRequest)->Unit(benchmark::kMillisecond)->Iterations(3);

}

BENCHMARK_MAIN();
