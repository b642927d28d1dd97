// The three downloaded promotion documents on arbitrary text. The first byte picks the document, the rest
// is its text: 0 the catalogue descriptor, 1 the promoted-games link document, 2 the house-promotion
// document (other values wrap around).
//
// The descriptor must count its list and survive a round trip through JSON with its version written as a
// number and as text. The two link documents are checked against the reader's rules member by member: a
// rejected document leaves the record as it was, an accepted one takes exactly the string members it has.

#include <pitstop/base/JsonRecord.h>
#include <pitstop/promo/ChartBoostCredentials.h>
#include <pitstop/promo/CrossPromoDescriptor.h>
#include <pitstop/promo/Credentials.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace pitstop;

bool same_items(const std::vector<AppItem>& a, const std::vector<AppItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].AppTitle != b[i].AppTitle || a[i].IconUrl != b[i].IconUrl || a[i].Id != b[i].Id)
            return false;
    return true;
}

void check_descriptor(std::string_view text)
{
    auto desc = parse_descriptor(text);
    if (!desc)
        return;
    if (desc->AppsCount != static_cast<std::int32_t>(desc->Items.size()))
        __builtin_trap();

    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : desc->Items)
        list.push_back({ { "AppTitle", item.AppTitle }, { "IconUrl", item.IconUrl }, { "Id", item.Id } });
    for (bool as_text : { false, true }) {
        nlohmann::json doc = nlohmann::json::object();
        if (as_text)
            doc[std::string(KEY_VERSION)] = " " + std::to_string(desc->Version) + " ";
        else
            doc[std::string(KEY_VERSION)] = desc->Version;
        doc[std::string(KEY_APPLIST) + std::string(KEY_ANDROID)] = list;
        auto again = parse_descriptor(doc.dump());
        if (!again || again->Version != desc->Version || again->AppsCount != desc->AppsCount
            || !same_items(again->Items, desc->Items))
            __builtin_trap();
    }
}

// The field names of a record and the members that point at them, for the model below.
template<class R>
using Fields = std::vector<std::pair<const char*, std::string R::*>>;

template<class R>
void check_links(std::string_view text, const Fields<R>& fields)
{
    R record;
    for (const auto& [name, member] : fields)
        record.*member = std::string("before:") + name;
    R read = record;
    bool accepted = read_record(text, read).ok();

    // What the reader should have done, worked out from the parsed document.
    auto json = parse_json_text(text);
    bool expected = json && json->is_object();
    if (expected)
        for (const auto& [name, member] : fields) {
            auto it = json->find(name);
            if (it != json->end() && !it->is_null() && !it->is_string())
                expected = false;
        }
    if (accepted != expected)
        __builtin_trap();

    for (const auto& [name, member] : fields) {
        std::string want = record.*member;
        if (accepted) {
            auto it = json->find(name);
            if (it != json->end() && it->is_string())
                want = it->template get<std::string>();
        }
        if (read.*member != want)
            __builtin_trap();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        check_descriptor(text);
        break;
    case 1:
        check_links<Credentials>(text,
            { { "Gameurl1", &Credentials::Gameurl1 }, { "Gameurl2", &Credentials::Gameurl2 },
                { "Gameurl3", &Credentials::Gameurl3 }, { "Gameurl4", &Credentials::Gameurl4 } });
        break;
    default:
        check_links<ChartBoostCredentials>(text,
            { { "FirstGameBundleID", &ChartBoostCredentials::FirstGameBundleID },
                { "Gameurl1", &ChartBoostCredentials::Gameurl1 }, { "Gameurl2", &ChartBoostCredentials::Gameurl2 } });
        break;
    }
    return 0;
}
