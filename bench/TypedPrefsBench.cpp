// SetIntArray and GetIntArray of 1,000,000 ints against a memcpy of the same 4,000,000 bytes. Each direction
// reports its own time, the memcpy time measured beside it and their ratio (the target is at most 10).

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/base/Base64.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <vector>

using namespace pitstop;

namespace {

constexpr std::size_t count = 1'000'000;

std::vector<int> sample()
{
    std::vector<int> v(count);
    std::iota(v.begin(), v.end(), -500'000);
    return v;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median time of one memcpy of the array's bytes into a buffer that is already mapped.
double memcpy_seconds(const std::vector<int>& values)
{
    std::vector<int> target(values.size(), 1);
    std::vector<double> times;
    for (int i = 0; i < 51; ++i) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), values.data(), values.size() * sizeof(int));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        times.push_back(seconds_since(start));
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The median time of the Base64 step alone, in the direction measured, to show how much of a direction it takes.
template<class F>
double median_seconds(F step)
{
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(seconds_since(start));
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

std::vector<std::uint8_t> packed(const std::vector<int>& values)
{
    std::vector<std::uint8_t> bytes(1 + values.size() * sizeof(int), 1);
    std::memcpy(bytes.data() + 1, values.data(), values.size() * sizeof(int));
    return bytes;
}

void report(benchmark::State& state, std::vector<double>& times, double reference, double base64)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    double median = times[times.size() / 2];
    state.counters["base64_ms"] = base64 * 1e3;
    state.counters["op_ms"] = median * 1e3;
    state.counters["memcpy_ms"] = reference * 1e3;
    state.counters["ratio"] = median / reference;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * sizeof(int)));
}

void BM_SetIntArray(benchmark::State& state)
{
    MemoryPrefStore store;
    Log log;
    TypedPrefs prefs(store, log);
    auto values = sample();
    std::vector<double> times;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(prefs.SetIntArray("k", values));
        times.push_back(seconds_since(start));
    }
    auto bytes = packed(values);
    report(state, times, memcpy_seconds(values), median_seconds([&] { benchmark::DoNotOptimize(base64_encode(bytes)); }));
}
BENCHMARK(BM_SetIntArray)->Unit(benchmark::kMillisecond);

void BM_GetIntArray(benchmark::State& state)
{
    MemoryPrefStore store;
    Log log;
    TypedPrefs prefs(store, log);
    auto values = sample();
    prefs.SetIntArray("k", values);
    std::vector<double> times;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto back = prefs.GetIntArray("k");
        benchmark::DoNotOptimize(back.data());
        times.push_back(seconds_since(start));
        if (back.size() != count)
            state.SkipWithError("read back the wrong number of elements");
    }
    auto text = base64_encode(packed(values));
    report(state, times, memcpy_seconds(values), median_seconds([&] { benchmark::DoNotOptimize(base64_decode(text)); }));
}
BENCHMARK(BM_GetIntArray)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state)
{
    auto values = sample();
    std::vector<int> target(values.size(), 1);
    for (auto _ : state) {
        std::memcpy(target.data(), values.data(), values.size() * sizeof(int));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * sizeof(int)));
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
