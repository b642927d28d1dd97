// The ad configuration scanner on a 10 MB document of 20,000 entries, beside one std::string_view::find pass
// over the same text (a character the text does not hold, so it reads every byte). Counters: scan_ms and
// find_ms per pass, and ratio = scan / find (the target is at most 3). And the device's whole read of the
// 100 MB document of 200,000 entries (the scan, then every entry read and checked into its record) beside
// one nlohmann parse of the whole document into a tree: read_ms and parse_ms, medians of runs taken in turns.

#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/tools/AdConfigEncoder.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

std::string make_document(std::size_t entries, std::size_t target_bytes)
{
    std::vector<std::string> texts;
    texts.reserve(entries);
    const std::size_t per_entry = target_bytes / entries;
    for (std::size_t n = 0; n < entries; ++n) {
        AdAppConfig app { "com.studio.game" + std::to_string(n), std::to_string(1000000 + n),
            "ca-app-pub-3940256099942544/" + std::to_string(6300978111 + n),
            "ca-app-pub-3940256099942544/" + std::to_string(1033173712 + n),
            "ca-app-pub-3940256099942544/" + std::to_string(5224354917 + n),
            "ca-app-pub-3940256099942544~" + std::to_string(5224354917 + n), std::nullopt, AdNetworkFirst::Unity,
            std::nullopt };
        std::string entry = *encode_ad_entry(app);
        // Members the device ignores bring the entry up to its share of the document.
        if (entry.size() + 12 < per_entry)
            entry.insert(entry.size() - 1, ",\"Notes\":\"" + std::string(per_entry - entry.size() - 12, 'x') + "\"");
        texts.push_back(std::move(entry));
    }
    return *make_ad_document(texts);
}

void AdConfigScan20k(benchmark::State& state)
{
    const std::string doc = make_document(20'000, 10 * 1024 * 1024);
    const std::string_view text = doc;
    using Clock = std::chrono::steady_clock;
    double scan_s = 0, find_s = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto scan = scan_ad_config(text);
        benchmark::DoNotOptimize(scan);
        auto t1 = Clock::now();
        auto at = text.find('\x01');
        benchmark::DoNotOptimize(at);
        auto t2 = Clock::now();
        if (!scan || scan->texts.size() != 20'000)
            state.SkipWithError("the document did not scan into 20,000 entries");
        scan_s += std::chrono::duration<double>(t1 - t0).count();
        find_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(doc.size());
    state.counters["scan_ms"] = scan_s / n * 1e3;
    state.counters["find_ms"] = find_s / n * 1e3;
    state.counters["ratio"] = scan_s / find_s;
}
BENCHMARK(AdConfigScan20k)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// 100 MB of 200,000 entries of their natural size (about 500 bytes each).
void AdConfigRead200k(benchmark::State& state)
{
    const std::string doc = make_document(200'000, 100 * 1024 * 1024);
    using Clock = std::chrono::steady_clock;
    std::vector<double> read_ms, parse_ms;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            auto t0 = Clock::now();
            auto scan = scan_ad_config(doc);
            auto records = scan ? read_ad_entries(scan->texts) : Result<std::vector<AdIdsFromServer>>(Error {});
            if (!records || records->size() != 200'000) {
                state.SkipWithError("the document did not read into 200,000 entries");
                break;
            }
            benchmark::DoNotOptimize(records->data());
            *records = {};
            auto t1 = Clock::now();
            auto tree = nlohmann::json::parse(doc);
            benchmark::DoNotOptimize(tree);
            tree = nullptr;
            auto t2 = Clock::now();
            read_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            parse_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    state.counters["read_ms"] = median(read_ms);
    state.counters["parse_ms"] = median(parse_ms);
}
BENCHMARK(AdConfigRead200k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
