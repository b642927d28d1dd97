// The ad configuration scanner on a 10 MB document of 20,000 entries, beside one std::string_view::find pass
// over the same text (a character the text does not hold, so it reads every byte). Counters: scan_ms and
// find_ms per pass, and ratio = scan / find (the target is at most 3). And the device's whole read of the
// 100 MB document of 200,000 entries (the scan, then every entry read and checked into its record) beside
// one nlohmann parse of the whole document into a tree: read_ms and parse_ms, medians of runs taken in turns.

#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/tools/AdConfigEncoder.h>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace pitstop;

// Makes entries that differ by n and joins them into one document of roughly target_bytes. The
// division needs entries above zero. Both benchmarks get the same share per entry: 10,485,760 /
// 20,000 and 104,857,600 / 200,000 both round down to 524 bytes.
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
        // Padding goes in before the entry's last character, so that the closing brace stays last.
        // The Notes name and its punctuation take 11 bytes, so a padded entry ends one byte under
        // its share: 400 bytes with a share of 524 gains 112 x's and comes to 523. An entry
        // already near or over its share is left as it is.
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
        // The result lives until the end of the iteration, so destroying it falls outside both
        // timed spans.
        auto scan = scan_ad_config(text);
        benchmark::DoNotOptimize(scan);
        auto t1 = Clock::now();
        auto at = text.find('\x01');
        benchmark::DoNotOptimize(at);
        auto t2 = Clock::now();
        // Checked after t2, so the check costs neither measurement anything.
        if (!scan || scan->texts.size() != 20'000)
            state.SkipWithError("the document did not scan into 20,000 entries");
        scan_s += std::chrono::duration<double>(t1 - t0).count();
        find_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(doc.size());
    state.counters["scan_ms"] = scan_s / n * 1e3;
    state.counters["find_ms"] = find_s / n * 1e3;
    // Both sums cover the same iterations, so the count cancels out and is not needed here.
    state.counters["ratio"] = scan_s / find_s;
}
BENCHMARK(AdConfigScan20k)->Unit(benchmark::kMillisecond);

// Takes its own copy because nth_element reorders the values. v must hold at least one value; five
// samples give the third smallest, and an even count gives the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The record's members by name: text members, then the three flags.
using TextMember = std::string AdIdsFromServer::*;
using FlagMember = bool AdIdsFromServer::*;
// The names are compared exactly with the document's keys, odd spellings included. Changing one
// here would make that key unknown, and unknown keys are skipped without an error, so the member
// would silently stay empty.
const std::array<std::pair<std::string_view, TextMember>, 9> text_members { {
    { "BundleId", &AdIdsFromServer::BundleId }, { "StaticAdPeriority", &AdIdsFromServer::StaticAdPeriority },
    { "BannerAdPeriority", &AdIdsFromServer::BannerAdPeriority },
    { "RewardedAdPeriority", &AdIdsFromServer::RewardedAdPeriority }, { "UnityAdIds", &AdIdsFromServer::UnityAdIds },
    { "AdmobBannerAdIds", &AdIdsFromServer::AdmobBannerAdIds },
    { "AdmobInsterstitialAdIds", &AdIdsFromServer::AdmobInsterstitialAdIds },
    { "AdmobRewardedAdIds", &AdIdsFromServer::AdmobRewardedAdIds }, { "AdmobAppId", &AdIdsFromServer::AdmobAppId } } };
const std::array<std::pair<std::string_view, FlagMember>, 3> flag_members { {
    { "isStaticAdPeriorityMatters", &AdIdsFromServer::isStaticAdPeriorityMatters },
    { "isBannerAdPeriorityMatters", &AdIdsFromServer::isBannerAdPeriorityMatters },
    { "isRewardedAdPeriorityMatters", &AdIdsFromServer::isRewardedAdPeriorityMatters } } };

// A member value into the record: false when it is of the wrong kind (the entry is refused).
bool put_text(AdIdsFromServer& r, std::string_view key, std::string_view value, bool& known)
{
    for (const auto& [name, member] : text_members)
        if (name == key) {
            r.*member = std::string(value);
            known = true;
            return true;
        }
    // A string under a flag's name is the wrong kind.
    for (const auto& [name, member] : flag_members)
        if (name == key)
            return false;
    // In neither table, as with the padding's Notes: accepted and dropped.
    return true;
}
// The mirror of put_text: a boolean is stored under a flag's name, refused under a text member's
// name and ignored under a name in neither table.
bool put_flag(AdIdsFromServer& r, std::string_view key, bool value)
{
    for (const auto& [name, member] : flag_members)
        if (name == key) {
            r.*member = value;
            return true;
        }
    for (const auto& [name, member] : text_members)
        if (name == key)
            return false;
    return true;
}

// Reference one: nlohmann's SAX over the whole document, straight into the same records, each member's kind
// checked; no scan first and no tree.
class WholeSax : public nlohmann::json_sax<nlohmann::json> {
public:
    std::vector<AdIdsFromServer> records;
    bool refused = false;

    // A null passes under every key and leaves the member at its default.
    bool null() override { return true; }
    // Depth 3 is the inside of an entry: the root object is 1, its array 2, the entry 3. The chain
    // stops at the first true, so values at other depths pass without touching a record, and
    // refuse() runs only when put_flag has said no.
    bool boolean(bool value) override { return depth_ != 3 || put_flag(records.back(), key_, value) || refuse(); }
    // The record has no numeric member, so a number under a known name is the wrong kind, while
    // one under an unknown name is skipped.
    bool number_integer(number_integer_t) override { return depth_ != 3 || !known(key_) || refuse(); }
    bool number_unsigned(number_unsigned_t) override { return depth_ != 3 || !known(key_) || refuse(); }
    bool number_float(number_float_t, const string_t&) override { return depth_ != 3 || !known(key_) || refuse(); }
    bool string(string_t& value) override
    {
        bool ignored = false;
        return depth_ != 3 || put_text(records.back(), key_, value, ignored) || refuse();
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        // The record is added as the entry opens, so that records.back() is the right one when its
        // values arrive. Objects nested deeper are counted but add no record.
        if (++depth_ == 3)
            records.emplace_back();
        return true;
    }
    bool key(string_t& name) override
    {
        // The parser reports a key before its value, so it is kept for the value's callback. Keys
        // of nested objects overwrite it too, which does no harm: the entry's next member brings
        // its own key first.
        key_ = name;
        return true;
    }
    bool end_object() override
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override
    {
        // Arrays count as a level as well, so the elements of an array inside an entry sit at
        // depth 4 and are not taken for the entry's members.
        ++depth_;
        return true;
    }
    bool end_array() override
    {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return refuse(); }

private:
    static bool known(std::string_view key)
    {
        for (const auto& [name, member] : text_members)
            if (name == key)
                return true;
        for (const auto& [name, member] : flag_members)
            if (name == key)
                return true;
        return false;
    }
    // Returning false ends the callers' || chains and also tells the parser to stop.
    bool refuse()
    {
        refused = true;
        return false;
    }
    int depth_ = 0;
    std::string key_;
};

// Gives the number of records, or 0 on malformed or refused input; the benchmark compares it with
// the expected count.
std::size_t sax_read(const std::string& doc)
{
    WholeSax sax;
    if (!nlohmann::json::sax_parse(doc, &sax) || sax.refused)
        return 0;
    benchmark::DoNotOptimize(sax.records.data());
    return sax.records.size();
}

// Reference two: simdjson's on-demand parser over the whole document into the same records, each member's
// kind checked.
std::size_t simdjson_read(const simdjson::padded_string& doc)
{
    simdjson::ondemand::parser parser;
    std::vector<AdIdsFromServer> records;
    auto document = parser.iterate(doc);
    if (document.error())
        return 0;
    auto apps = document["apps"].get_array();
    if (apps.error())
        return 0;
    for (auto app : apps) {
        auto object = app.get_object();
        if (object.error())
            return 0;
        auto& record = records.emplace_back();
        for (auto field : object) {
            std::string_view key;
            // get() returns the error code and fills its argument, so a nonzero result means
            // failure. The parser moves forward through the text, so the key is taken before the
            // value.
            if (field.unescaped_key().get(key))
                return 0;
            auto value = field.value();
            simdjson::ondemand::json_type type;
            if (value.type().get(type))
                return 0;
            bool ok = true;
            if (type == simdjson::ondemand::json_type::string) {
                std::string_view text;
                bool ignored = false;
                // The value is stored only if reading it succeeded. The text is a view, and
                // put_text copies it into the record, so the record does not depend on the
                // parser's buffers.
                ok = !value.get_string().get(text) && put_text(record, key, text, ignored);
            } else if (type == simdjson::ondemand::json_type::boolean) {
                bool flag = false;
                ok = !value.get_bool().get(flag) && put_flag(record, key, flag);
            } else if (type != simdjson::ondemand::json_type::null) {
                // Numbers, objects and arrays are refused whatever their key, which is stricter
                // than WholeSax, where they pass under an unknown name.
                ok = false;
            }
            if (!ok)
                return 0;
        }
    }
    benchmark::DoNotOptimize(records.data());
    return records.size();
}

// 100 MB of 200,000 entries of their natural size (about 500 bytes each).
void AdConfigRead200k(benchmark::State& state)
{
    const std::string doc = make_document(200'000, 100 * 1024 * 1024);
    using Clock = std::chrono::steady_clock;
    std::vector<double> read_ms, parse_ms, sax_ms, simdjson_ms;
    // simdjson may read past the end of its input and needs padding there. The padded copy is made
    // before the clock starts.
    const simdjson::padded_string padded(doc);
    for (auto _ : state) {
        // Each round runs all four readers one after another, so a slow spell of the machine tends
        // to touch them all; the medians are then taken over the rounds.
        for (int i = 0; i < 5; ++i) {
            auto t0 = Clock::now();
            auto scan = scan_ad_config(doc);
            // A failed scan becomes an error result, so the one check below covers both the scan
            // and the reading of entries.
            auto records = scan ? read_ad_entries(scan->texts) : Result<std::vector<AdIdsFromServer>>(Error {});
            if (!records || records->size() != 200'000) {
                state.SkipWithError("the document did not read into 200,000 entries");
                break;
            }
            // Cleaning up is part of each timed span: the records are emptied before t1, the tree
            // is dropped before t2, and the other two readers destroy their records before they
            // return. Moving one of these past its clock reading would favour that reader.
            benchmark::DoNotOptimize(records->data());
            *records = {};
            auto t1 = Clock::now();
            auto tree = nlohmann::json::parse(doc);
            benchmark::DoNotOptimize(tree);
            tree = nullptr;
            auto t2 = Clock::now();
            if (sax_read(doc) != 200'000)
                state.SkipWithError("the SAX reference did not read 200,000 records");
            auto t3 = Clock::now();
            if (simdjson_read(padded) != 200'000)
                state.SkipWithError("the simdjson reference did not read 200,000 records");
            auto t4 = Clock::now();
            read_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            parse_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            sax_ms.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
            simdjson_ms.push_back(std::chrono::duration<double, std::milli>(t4 - t3).count());
        }
    }
    state.counters["read_ms"] = median(read_ms);
    state.counters["parse_ms"] = median(parse_ms);
    state.counters["sax_ms"] = median(sax_ms);
    state.counters["simdjson_ms"] = median(simdjson_ms);
    // The quicker reference by its median over all rounds, not the best single run.
    state.counters["faster_ms"] = std::min(median(sax_ms), median(simdjson_ms));
}
// One iteration, because the body already runs its own five rounds; otherwise the library would
// choose the count itself.
BENCHMARK(AdConfigRead200k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
