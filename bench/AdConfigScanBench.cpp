// The ad configuration scanner on a 10 MB document of 20,000 entries, beside one std::string_view::find pass
// over the same text (a character the text does not hold, so it reads every byte). Counters: scan_ms and
// find_ms per pass, and ratio = scan / find (the target is at most 3). And the device's whole read of the
// 100 MB document of 200,000 entries (the scan, then every entry read and checked into its record) beside
// one nlohmann parse of the whole document into a tree: read_ms and parse_ms, medians of runs taken in turns.

#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/tools/AdConfigEncoder.h>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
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

// What reading an entry leaves of each of the record's members, filled by both references the same way.
enum class Held : unsigned char { Nothing, Text, Truth, Other };

// One entry's members as read, then checked and moved into its record as the device does.
struct EntryFill {
    std::array<Held, 12> held {};
    std::array<std::string, 12> strings;
    std::array<bool, 12> truths {};

    void text(int m, std::string_view v)
    {
        held[std::size_t(m)] = Held::Text;
        strings[std::size_t(m)].assign(v);
    }
    void truth(int m, bool v)
    {
        held[std::size_t(m)] = Held::Truth;
        truths[std::size_t(m)] = v;
    }
    bool finish(std::vector<AdIdsFromServer>& records)
    {
        const auto& members = ad_entry_members;
        for (std::size_t m = 0; m < members.size(); ++m)
            if (held[m] != Held::Nothing && held[m] != (members[m].flag ? Held::Truth : Held::Text))
                return false;
        auto& record = records.emplace_back();
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (held[m] == Held::Nothing)
                record.missing_members.emplace_back(members[m].name);
            else if (members[m].flag)
                record.*members[m].flag = truths[m];
            else
                record.*members[m].text = std::move(strings[m]);
        }
        held = {};
        return true;
    }
};

// Reference: nlohmann's SAX parser over the whole document, the entries' members straight into the records.
// Levels: 1 the wrapper, 2 its array, 3 an entry.
class SaxReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit SaxReader(std::vector<AdIdsFromServer>& records)
        : records_(records)
    {
    }
    bool null() override { return value(Held::Nothing); }
    bool boolean(bool v) override
    {
        if (depth_ == 3 && member_ >= 0) {
            fill_.truth(member_, v);
            return true;
        }
        return value(Held::Other);
    }
    bool number_integer(number_integer_t) override { return value(Held::Other); }
    bool number_unsigned(number_unsigned_t) override { return value(Held::Other); }
    bool number_float(number_float_t, const string_t&) override { return value(Held::Other); }
    bool string(string_t& v) override
    {
        if (depth_ == 3 && member_ >= 0) {
            fill_.text(member_, v);
            return true;
        }
        return value(Held::Other);
    }
    bool binary(binary_t&) override { return value(Held::Other); }
    bool start_object(std::size_t) override
    {
        value(Held::Other);
        ++depth_;
        return true;
    }
    bool end_object() override
    {
        if (depth_-- == 3)
            return fill_.finish(records_);
        return true;
    }
    bool start_array(std::size_t) override
    {
        value(Held::Other);
        ++depth_;
        return true;
    }
    bool end_array() override
    {
        --depth_;
        return true;
    }
    bool key(string_t& name) override
    {
        if (depth_ == 3)
            member_ = ad_entry_member_of(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool value(Held kind)
    {
        if (depth_ == 3 && member_ >= 0)
            fill_.held[std::size_t(member_)] = kind;
        return true;
    }

    std::vector<AdIdsFromServer>& records_;
    EntryFill fill_;
    int depth_ = 0;
    int member_ = -1;
};

bool sax_read(const std::string& doc, std::vector<AdIdsFromServer>& records)
{
    SaxReader reader(records);
    return nlohmann::json::sax_parse(doc, &reader);
}

// Reference: simdjson's On-Demand front end over the whole document. On Demand checks only what is asked of
// it, so every value is asked for (the members no record holds included), as a validating read must.
namespace od = simdjson::ondemand;

simdjson::error_code walk(od::value v);

simdjson::error_code walk_kind(od::value v, od::json_type kind)
{
    using K = od::json_type;
    simdjson::error_code e = simdjson::SUCCESS;
    switch (kind) {
    case K::object: {
        od::object o;
        if ((e = v.get_object().get(o)))
            return e;
        for (auto field : o) {
            std::string_view name;
            od::value inner;
            if ((e = field.unescaped_key().get(name)) || (e = field.value().get(inner)) || (e = walk(inner)))
                return e;
        }
        return e;
    }
    case K::array: {
        od::array a;
        if ((e = v.get_array().get(a)))
            return e;
        for (auto element : a) {
            od::value x;
            if ((e = element.get(x)) || (e = walk(x)))
                return e;
        }
        return e;
    }
    case K::string: {
        std::string_view s;
        return v.get_string().get(s);
    }
    case K::number: {
        double d;
        return v.get_double().get(d);
    }
    case K::boolean: {
        bool b;
        return v.get_bool().get(b);
    }
    case K::null: {
        bool null = false;
        return (e = v.is_null().get(null)) ? e : null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::INCORRECT_TYPE;
}

simdjson::error_code walk(od::value v)
{
    od::json_type kind;
    auto e = v.type().get(kind);
    return e ? e : walk_kind(v, kind);
}

simdjson::error_code read_entry(od::value v, EntryFill& fill, std::vector<AdIdsFromServer>& records)
{
    od::object entry;
    auto e = v.get_object().get(entry);
    if (e)
        return e;
    for (auto field : entry) {
        std::string_view name;
        od::value value;
        od::json_type kind;
        if ((e = field.unescaped_key().get(name)) || (e = field.value().get(value)) || (e = value.type().get(kind)))
            return e;
        const int m = ad_entry_member_of(name);
        if (m >= 0 && kind == od::json_type::string) {
            std::string_view s;
            if ((e = value.get_string().get(s)))
                return e;
            fill.text(m, s);
        } else if (m >= 0 && kind == od::json_type::boolean) {
            bool b;
            if ((e = value.get_bool().get(b)))
                return e;
            fill.truth(m, b);
        } else {
            if ((e = walk_kind(value, kind)))
                return e;
            if (m >= 0)
                fill.held[std::size_t(m)] = kind == od::json_type::null ? Held::Nothing : Held::Other;
        }
    }
    return fill.finish(records) ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
}

bool simdjson_read(od::parser& parser, const simdjson::padded_string& doc, std::vector<AdIdsFromServer>& records)
{
    od::document root;
    od::object wrapper;
    if (parser.iterate(doc).get(root) || root.get_object().get(wrapper))
        return false;
    EntryFill fill;
    for (auto field : wrapper) {
        std::string_view name;
        od::value value;
        if (field.unescaped_key().get(name) || field.value().get(value))
            return false;
        if (name != "apps") {
            if (walk(value))
                return false;
            continue;
        }
        od::array entries;
        if (value.get_array().get(entries))
            return false;
        for (auto element : entries) {
            od::value entry;
            if (element.get(entry) || read_entry(entry, fill, records))
                return false;
        }
    }
    return root.current_location().error() == simdjson::OUT_OF_BOUNDS; // nothing after the document
}

// 100 MB of 200,000 entries of their natural size (about 500 bytes each), read in turns by the device and the
// two references, each into a vector of records it had reserved for them.
void AdConfigRead200k(benchmark::State& state)
{
    const std::string doc = make_document(200'000, 100 * 1024 * 1024);
    const simdjson::padded_string padded(doc);
    od::parser parser;
    using Clock = std::chrono::steady_clock;
    std::vector<double> read_ms, sax_ms, simdjson_ms;
    // The device's read sizes its vector from the scan; the references are handed theirs already sized.
    auto timed = [&](std::vector<double>& into, bool reserve, auto&& read) {
        std::vector<AdIdsFromServer> records;
        if (reserve)
            records.reserve(200'000);
        auto t0 = Clock::now();
        const bool ok = read(records) && records.size() == 200'000;
        benchmark::DoNotOptimize(records.data());
        records = {};
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!ok)
            state.SkipWithError("a reader did not read the document into 200,000 records");
    };
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            timed(read_ms, false, [&](std::vector<AdIdsFromServer>& records) {
                auto scan = scan_ad_config(doc);
                auto read = scan ? read_ad_entries(scan->texts, doc) : Result<std::vector<AdIdsFromServer>>(Error {});
                if (read)
                    records = std::move(*read);
                return read.ok();
            });
            timed(sax_ms, true, [&](std::vector<AdIdsFromServer>& records) { return sax_read(doc, records); });
            timed(simdjson_ms, true,
                [&](std::vector<AdIdsFromServer>& records) { return simdjson_read(parser, padded, records); });
        }
    }
    state.counters["read_ms"] = median(read_ms);
    state.counters["sax_ms"] = median(sax_ms);
    state.counters["simdjson_ms"] = median(simdjson_ms);
    state.counters["faster_ms"] = std::min(median(sax_ms), median(simdjson_ms));
}
BENCHMARK(AdConfigRead200k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
