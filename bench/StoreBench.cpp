// The preference store: a read from the in-memory copy, and the median durable write (one transaction in
// WAL mode, synchronous=NORMAL) beside the plain reference of SQLite autocommit, one INSERT OR REPLACE per
// value on the same journal settings.

#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pitstop-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

double median(std::vector<double>& samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

void StoreGet(benchmark::State& state)
{
    TempDir dir;
    Log log;
    auto store = open_pref_store((dir.path / "prefs.sqlite").string(), log);
    for (int i = 0; i < 1000; ++i)
        store->set_int("Key" + std::to_string(i), i);
    const std::string key = "Key500";
    auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->get_int(key));
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    state.counters["value_ns"] = ns / double(state.iterations());
}
BENCHMARK(StoreGet);

void StoreSet(benchmark::State& state)
{
    TempDir dir;
    Log log;
    auto store = open_pref_store((dir.path / "prefs.sqlite").string(), log);

    sqlite3* raw = nullptr;
    sqlite3_open((dir.path / "raw.sqlite").c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &insert, nullptr);

    std::vector<double> store_ns, raw_ns;
    const std::string keys[] = { "Coins", "Gun", "Score", "Level" };
    std::int32_t value = 0;
    for (auto _ : state) {
        const std::string& key = keys[value % 4];
        auto t0 = Clock::now();
        store->set_int(key, value);
        auto t1 = Clock::now();
        sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, value);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        auto t2 = Clock::now();
        store_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        raw_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
        ++value;
    }
    sqlite3_finalize(insert);
    sqlite3_close(raw);
    state.counters["value_ns"] = median(store_ns);
    state.counters["reference_ns"] = median(raw_ns);
}
BENCHMARK(StoreSet);

}

BENCHMARK_MAIN();
