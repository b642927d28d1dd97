// One ad configuration entry on arbitrary text: the entry reader (simdjson's On Demand, nlohmann's parser for
// what it refuses) must give what parsing the text into a tree and reading the record from it gives, the
// verdict, the reason and every member, whether it reads the text where it lies (with bytes after it that
// would complete or change it) or copied out.

#include <pitstop/ads/server/AdEntryReader.h>
#include <pitstop/base/JsonRecord.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace pitstop;

bool same(const AdIdsFromServer& a, const AdIdsFromServer& b)
{
    for (const auto& m : ad_entry_members)
        if (m.text ? a.*m.text != b.*m.text : a.*m.flag != b.*m.flag)
            return false;
    return a.missing_members == b.missing_members;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static AdEntryReader reader;
    const std::string text(reinterpret_cast<const char*>(data), size);

    AdIdsFromServer expected;
    std::string expected_why = "not valid JSON";
    bool expected_ok = false;
    if (auto json = parse_json_text(text)) {
        auto read = read_record(*json, expected);
        expected_ok = read.ok();
        if (!read)
            expected_why = read.error();
        else
            for (const auto& m : ad_entry_members)
                if (auto it = json->find(m.name); it == json->end() || it->is_null())
                    expected.missing_members.emplace_back(m.name);
    }

    // What follows the text in its buffer: a closing brace, a quote, more members.
    const std::string buffer = text + R"("}],"BundleId":"after"}  )" + std::string(80, '}');
    for (std::size_t after : { buffer.size() - size, std::size_t(0) }) {
        AdIdsFromServer got;
        auto read = reader.read(std::string_view(buffer.data(), size), got, after);
        if (read.ok() != expected_ok || (!read.ok() && read.error() != expected_why) || (read.ok() && !same(got, expected)))
            __builtin_trap();
    }
    return 0;
}
