// The cost of a write made durable against power loss (a synced commit: the WAL reaches the device) beside
// an ordinary one on the same store, the two alternating so both see the same file and cache: the median of
// each.

#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace pitstop;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double median(std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

void StoreSyncedSet(benchmark::State& state)
{
    std::string pattern = (fs::temp_directory_path() / "pitstop-bench-XXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    {
        Log log;
        auto store = open_pref_store((dir / "prefs.sqlite").string(), log);
        std::vector<double> synced_ns, ordinary_ns;
        std::int32_t value = 0;
        for (auto _ : state) {
            auto t0 = Clock::now();
            (void)store->set_int("coins", value, Durability::PowerLoss);
            auto t1 = Clock::now();
            (void)store->set_int("Toturial", value);
            auto t2 = Clock::now();
            synced_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
            ordinary_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
            ++value;
        }
        state.counters["value_ns"] = median(synced_ns);
        state.counters["reference_ns"] = median(ordinary_ns);
    }
    fs::remove_all(dir);
}
BENCHMARK(StoreSyncedSet);

}

BENCHMARK_MAIN();
