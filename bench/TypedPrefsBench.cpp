// SetIntArray and GetIntArray of 1,000,000 and 10,000,000 ints on the in-memory store, each beside a memcpy
// of the same bytes into a buffer that is already mapped, measured in turns with it; and SetIntArray of
// 1,000,000 ints on the SQLite store beside raw SQLite storing the same text under the same key in an
// identical table. Each value is the median of repeated calls, as an array rewritten and reread each frame.

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/base/Log.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <unistd.h>
#include <vector>

using namespace pitstop;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Consecutive ints from -500,000 up, so 1,000,000 of them end at 499,999 and 10,000,000 end at
// 9,499,999. The array therefore mixes both signs and numbers of one to seven digits.
std::vector<int> sample(std::size_t count)
{
    std::vector<int> v(count);
    std::iota(v.begin(), v.end(), -500'000);
    return v;
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Takes a copy because nth_element reorders it. The samples must not be empty, since the middle
// element is read unconditionally. An odd count gives the true middle, index 20 of 41; an even
// count would give the upper of the two middle samples.
double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// One memcpy of the array's bytes into a buffer that is already mapped.
struct Memcpy {
    // Filling the target with ones writes to its whole buffer here, so the page faults fall in the
    // constructor and not in the first timed copy.
    explicit Memcpy(const std::vector<int>& v) : values(v), target(v.size(), 1) {}
    double run()
    {
        auto start = Clock::now();
        std::memcpy(target.data(), values.data(), values.size() * sizeof(int));
        // Nothing reads the target, so without these two barriers the optimizer could drop the
        // copy and leave an empty interval.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        return ms_since(start);
    }
    // Held by reference, so the source array must outlive this object.
    const std::vector<int>& values;
    std::vector<int> target;
};

// The comparison lives in these counters: the framework's own time covers the whole loop, both
// sides together.
void report(benchmark::State& state, const std::vector<double>& op, const std::vector<double>& reference)
{
    state.counters["op_ms"] = median(op);
    state.counters["memcpy_ms"] = median(reference);
}

// Each round times one step and then one memcpy, so a slow spell of the machine falls on both
// sides. Both vectors gain one sample a round, which is 41 pairs for 41 rounds and a single
// iteration.
template<class Step>
void against_memcpy(benchmark::State& state, const std::vector<int>& values, int rounds, Step step)
{
    Memcpy memcpy_ref(values);
    std::vector<double> op, reference;
    for (auto _ : state) {
        for (int i = 0; i < rounds; ++i) {
            auto start = Clock::now();
            step();
            op.push_back(ms_since(start));
            reference.push_back(memcpy_ref.run());
        }
    }
    report(state, op, reference);
}

void set_rows(benchmark::State& state, std::size_t count, int rounds)
{
    MemoryPrefStore store;
    Log log;
    TypedPrefs prefs(store, log);
    auto values = sample(count);
    // Every round writes the same values under the same key, so from the second round on the step
    // replaces an existing entry.
    against_memcpy(state, values, rounds, [&] {
        if (!prefs.SetIntArray("k", values))
            state.SkipWithError("the write was refused");
    });
}

// Read into one vector again and again, as a caller that keeps its array does.
void get_rows(benchmark::State& state, std::size_t count, int rounds)
{
    MemoryPrefStore store;
    Log log;
    TypedPrefs prefs(store, log);
    auto values = sample(count);
    (void)prefs.SetIntArray("k", values);
    std::vector<int> back;
    against_memcpy(state, values, rounds, [&] {
        prefs.GetIntArray("k", back);
        benchmark::DoNotOptimize(back.data());
        // Guards the timing against a read that came back short or empty. Only the length is
        // compared, not the elements.
        if (back.size() != count)
            state.SkipWithError("read back the wrong number of elements");
    });
}

// Odd round counts make the median an actual middle sample; the arrays ten times larger get 11
// rounds in place of 41.
void SetIntArray1M(benchmark::State& state) { set_rows(state, 1'000'000, 41); }
void GetIntArray1M(benchmark::State& state) { get_rows(state, 1'000'000, 41); }
void SetIntArray10M(benchmark::State& state) { set_rows(state, 10'000'000, 11); }
void GetIntArray10M(benchmark::State& state) { get_rows(state, 10'000'000, 11); }
// One fixed iteration keeps the framework from choosing its own count; the repeats come from the
// rounds inside.
BENCHMARK(SetIntArray1M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GetIntArray1M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SetIntArray10M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GetIntArray10M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pitstop-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a
        // mutable string.
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// The store's text of the array, stored by raw SQLite on the store's own table and settings.
void SetIntArraySqlite1M(benchmark::State& state)
{
    // Declared before the store so that it is destroyed after it: the directory is removed once
    // the store object is gone.
    TempDir dir;
    Log log;
    auto store = open_pref_store((dir.path / "store.sqlite").string(), log);
    TypedPrefs prefs(*store, log);
    auto values = sample(1'000'000);
    (void)prefs.SetIntArray("k", values);
    // Raw SQLite gets this finished text, so its time holds no conversion from ints, while the
    // store's time starts from the array.
    const std::string text = store->get_string("k");

    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir.path / "raw.sqlite").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
        nullptr);
    sqlite3_busy_timeout(raw, 100);
    sqlite3_exec(raw,
        "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL;"
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v3(raw, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1,
        SQLITE_PREPARE_PERSISTENT, &insert, nullptr);

    std::vector<double> store_ms, raw_ms;
    for (auto _ : state) {
        for (int i = 0; i < 21; ++i) {
            auto t0 = Clock::now();
            if (!prefs.SetIntArray("k", values))
                state.SkipWithError("the store refused the write");
            auto t1 = Clock::now();
            sqlite3_bind_text(insert, 1, "k", 1, SQLITE_STATIC);
            // Kind 2 goes with a text value, in a table where 0 marks an int and 1 a float.
            sqlite3_bind_int(insert, 2, 2);
            sqlite3_bind_text(insert, 3, text.data(), int(text.size()), SQLITE_STATIC);
            // No transaction is open, so this step commits by itself and the commit is part of the
            // raw time.
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("raw SQLite refused the write");
            // A statement that has been stepped must be reset before its parameters can be bound
            // again in the next round.
            sqlite3_reset(insert);
            auto t2 = Clock::now();
            store_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            raw_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has an
    // unfinalized one.
    sqlite3_finalize(insert);
    sqlite3_close(raw);
    state.counters["op_ms"] = median(store_ms);
    state.counters["raw_ms"] = median(raw_ms);
}
BENCHMARK(SetIntArraySqlite1M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
