// The preference store against raw SQLite on exactly the store's table (one WITHOUT ROWID table keyed by
// text) and settings (WAL journal, synchronous=NORMAL): a read from the in-memory copy; the median write at
// 10,000 and at 1,000,000 keys beside one prepared INSERT OR REPLACE on an identical copy of the file; and
// the open of a 1,000,000-key file, in time and in peak memory, beside the same integrity check and a SELECT
// of every row into the same kind of hash map, sized to the row count first. Peak memory is measured in a
// fresh process of this program per open.

#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include "FreshProcess.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace pitstop;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const schema
    = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
const char* const upsert = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";

struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pitstop-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

double ns_since(Clock::time_point start) { return std::chrono::duration<double, std::nano>(Clock::now() - start).count(); }

std::string key_of(int n)
{
    char key[16];
    std::snprintf(key, sizeof key, "Key%07d", n);
    return key;
}

// A connection set up as the store sets up its own.
sqlite3* open_raw(const fs::path& file, const char* sync = "NORMAL")
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 100);
    sqlite3_exec(db, (std::string("PRAGMA synchronous=") + sync).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
    return db;
}

// A store file of `count` int keys, checkpointed, as the store leaves one.
void make_store_file(const fs::path& file, int count)
{
    sqlite3* db = open_raw(file);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, upsert, -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int n = 0; n < count; ++n) {
        std::string key = key_of(n);
        sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, 0);
        sqlite3_bind_int(insert, 3, n);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void copy_store_file(const fs::path& from, const fs::path& to)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The million-key file, made once for the rows that need it.
const fs::path& million_keys()
{
    static TempDir dir;
    static fs::path file = [] {
        fs::path f = dir.path / "million.sqlite";
        make_store_file(f, 1'000'000);
        return f;
    }();
    return file;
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
    state.counters["value_ns"] = ns_since(start) / double(state.iterations());
}
BENCHMARK(StoreGet);

// Writes of existing keys, picked the same for both sides; the two sides take turns going first.
void write_rows(benchmark::State& state, const fs::path& base, int keys, const char* sync, bool power, int writes = 3000)
{
    TempDir dir;
    copy_store_file(base, dir.path / "store.sqlite");
    copy_store_file(base, dir.path / "raw.sqlite");
    Log log;
    auto store = open_pref_store((dir.path / "store.sqlite").string(), log);
    sqlite3* raw = open_raw(dir.path / "raw.sqlite", sync);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v3(raw, upsert, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);

    std::vector<double> store_ns, raw_ns;
    std::uint32_t pick = 12345;
    for (auto _ : state) {
        for (int i = 0; i < writes; ++i) {
            pick = pick * 1664525u + 1013904223u;
            const std::string key = key_of(int(pick % std::uint32_t(keys)));
            const auto value = std::int32_t(i);
            auto write_store = [&] {
                auto t = Clock::now();
                if (!store->set_int(key, value, power ? Durability::PowerLoss : Durability::ProcessCrash))
                    state.SkipWithError("the store refused a write");
                store_ns.push_back(ns_since(t));
            };
            auto write_raw = [&] {
                auto t = Clock::now();
                sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
                sqlite3_bind_int(insert, 2, 0);
                sqlite3_bind_int(insert, 3, value);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    state.SkipWithError("raw SQLite refused a write");
                sqlite3_reset(insert);
                raw_ns.push_back(ns_since(t));
            };
            if (i % 2) {
                write_store();
                write_raw();
            } else {
                write_raw();
                write_store();
            }
        }
    }
    sqlite3_finalize(insert);
    sqlite3_close(raw);
    state.counters["value_ns"] = median(store_ns);
    state.counters["reference_ns"] = median(raw_ns);
}

void StoreSet10k(benchmark::State& state)
{
    TempDir dir;
    make_store_file(dir.path / "base.sqlite", 10'000);
    write_rows(state, dir.path / "base.sqlite", 10'000, "NORMAL", false);
}
void StoreSet1M(benchmark::State& state) { write_rows(state, million_keys(), 1'000'000, "NORMAL", false); }
// A write synced through to the disk before it returns, beside raw SQLite at synchronous=FULL.
void StoreSetPowerLoss10k(benchmark::State& state)
{
    TempDir dir;
    make_store_file(dir.path / "base.sqlite", 10'000);
    write_rows(state, dir.path / "base.sqlite", 10'000, "FULL", true, 300);
}
BENCHMARK(StoreSet10k)->Iterations(1)->Repetitions(1);
BENCHMARK(StoreSet1M)->Iterations(1)->Repetitions(1);
BENCHMARK(StoreSetPowerLoss10k)->Iterations(1)->Repetitions(1);

// ---- opening

using Map = std::unordered_map<std::string, PrefValue>;

// The reference open: what the store's open must do, written plainly. The file's integrity check (the store
// runs SQLite's quick_check), a count of the rows and a hash map sized to it, every row read by its kind into
// the map, and the connection left set up for writes as the store leaves its own (WAL, synchronous=NORMAL).
std::size_t select_into_map(const fs::path& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 100);
    auto one_row = [&](const char* sql, auto&& use) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        const bool got = sqlite3_step(statement) == SQLITE_ROW;
        if (got)
            use(statement);
        sqlite3_finalize(statement);
        return got;
    };
    bool sound = false;
    one_row("PRAGMA quick_check", [&](sqlite3_stmt* row) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        sound = text && std::strcmp(text, "ok") == 0;
    });
    Map map;
    one_row("SELECT count(*) FROM prefs",
        [&](sqlite3_stmt* row) { map.reserve(std::size_t(sqlite3_column_int64(row, 0))); });
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    while (sound && sqlite3_step(select) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
            std::size_t(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_int(select, 1)) {
        case 0:
            map.insert_or_assign(std::move(key), PrefValue(std::int32_t(sqlite3_column_int(select, 2))));
            break;
        case 1:
            map.insert_or_assign(std::move(key), PrefValue(float(sqlite3_column_double(select, 2))));
            break;
        default:
            map.insert_or_assign(std::move(key),
                PrefValue(std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                    std::size_t(sqlite3_column_bytes(select, 2)))));
        }
    }
    sqlite3_finalize(select);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::size_t n = map.size();
    benchmark::DoNotOptimize(map);
    return n;
}

std::size_t open_store(const fs::path& file)
{
    Log log;
    auto store = open_pref_store(file.string(), log);
    return log.lines().empty() ? 1'000'000 : 0;
}

// In a fresh process: the peak resident memory the open added, in kB, on stdout.
int open_child(const char* what, const char* file)
{
    long before = bench::status_kb("VmRSS:");
    std::size_t n = std::strcmp(what, "store") == 0 ? open_store(file) : select_into_map(file);
    long peak = bench::status_kb("VmHWM:");
    std::printf("%ld %zu\n", peak - before, n);
    return 0;
}

double child_peak_kb(const char* what, const fs::path& file)
{
    auto printed = bench::run_self({ "--open-child", what, file.string() });
    long kb = 0;
    std::size_t rows = 0;
    if (!printed || std::sscanf(printed->c_str(), "%ld %zu", &kb, &rows) != 2 || rows != 1'000'000)
        return 0;
    return double(kb);
}

void StoreOpen1M(benchmark::State& state)
{
    TempDir dir;
    copy_store_file(million_keys(), dir.path / "open.sqlite");
    std::vector<double> store_ms, select_ms, store_kb, select_kb;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            auto t0 = Clock::now();
            if (open_store(dir.path / "open.sqlite") != 1'000'000)
                state.SkipWithError("the store did not open");
            auto t1 = Clock::now();
            if (select_into_map(dir.path / "open.sqlite") != 1'000'000)
                state.SkipWithError("the reference did not read every row");
            auto t2 = Clock::now();
            store_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            select_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        for (int i = 0; i < 2; ++i) {
            store_kb.push_back(child_peak_kb("store", dir.path / "open.sqlite"));
            select_kb.push_back(child_peak_kb("select", dir.path / "open.sqlite"));
        }
    }
    state.counters["open_ms"] = median(store_ms);
    state.counters["select_ms"] = median(select_ms);
    state.counters["open_peak_mb"] = median(store_kb) / 1024;
    state.counters["select_peak_mb"] = median(select_kb) / 1024;
}
BENCHMARK(StoreOpen1M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--open-child") == 0)
        return open_child(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
