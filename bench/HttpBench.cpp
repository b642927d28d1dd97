// One CurlHttp::step() while 5 transfers are in flight against a loopback server that holds them open:
// the cost a frame pays for downloads that are still waiting.

#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/simulation/LoopbackServer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace pitstop;
using Clock = std::chrono::steady_clock;

void HttpStep5InFlight(benchmark::State& state)
{
    LoopbackServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    server.serve("/held", SimRoute { .kind = SimRoute::Kind::Hang });
    CurlHttp http(CurlHttpSettings { .stall_timeout = 3600 });
    std::vector<HttpRequestRef> requests;
    for (int i = 0; i < 5; ++i)
        requests.push_back(http.get(server.base_url() + "/held?n=" + std::to_string(i)));
    // Let every connection reach the server and send its request.
    for (int i = 0; i < 200 && server.requests("/held") < 5; ++i) {
        http.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<double> samples;
    for (auto _ : state) {
        auto t0 = Clock::now();
        http.step();
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    state.counters["value_ns"] = samples[samples.size() / 2];
    state.counters["in_flight"] = double(http.in_flight());
    http.cancel_all();
}
BENCHMARK(HttpStep5InFlight);

}

BENCHMARK_MAIN();
