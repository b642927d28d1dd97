/*
 * Turns the stored preferences and a slice of the log into JSON for the page. Each preference is
 * reported with its kind, and a string that decodes as a packed array also carries its values. The
 * log is read by running line number, so a caller can ask for what follows the lines it has.
 */
#include <pitstop/inspector/StoreViews.h>

#include <pitstop/base/Base64.h>
#include <pitstop/base/Log.h>
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/services/PrefStore.h>

namespace pitstop {

namespace {

using nlohmann::json;

// A packed typed array decoded for reading, or null when the text is not one. Decoding goes through
// TypedPrefs, as the game reads it, with its complaints kept out of the game's log.
json typed_array(PrefStore& store, const std::string& key, const std::string& text)
{
    // The first decoded byte is the array's type tag. Ordinary text can happen to be valid base64,
    // so a tag out of range rules it out early.
    auto bytes = base64_decode(text);
    if (!bytes || bytes->empty() || (*bytes)[0] > static_cast<std::uint8_t>(ArrayType::Color))
        return nullptr;
    Log scratch;
    // The typed getters read from the store by key, so key and text must come from the same entry.
    TypedPrefs typed(store, scratch);
    json values;
    auto tag = static_cast<ArrayType>((*bytes)[0]);
    switch (tag) {
    case ArrayType::Int32: values = typed.GetIntArray(key); break;
    case ArrayType::Float: values = typed.GetFloatArray(key); break;
    case ArrayType::Bool: values = typed.GetBoolArray(key); break;
    case ArrayType::String: values = typed.GetStringArray(key); break;
    default: return nullptr;
    }
    // A complaint while decoding means the text only looked like an array; it is then shown as a
    // plain string.
    if (!scratch.lines().empty())
        return nullptr;
    return { { "type", array_type_name((*bytes)[0]) }, { "values", std::move(values) } };
}

}

json prefs_json(PrefStore& store)
{
    json entries = json::array();
    for (const auto& entry : store.entries()) {
        json e { { "key", entry.key } };
        if (auto* i = std::get_if<std::int32_t>(&entry.value)) {
            e["kind"] = "int";
            e["value"] = *i;
        } else if (auto* f = std::get_if<float>(&entry.value)) {
            e["kind"] = "float";
            e["value"] = format_number(*f);
        } else {
            const auto& text = std::get<std::string>(entry.value);
            e["kind"] = "string";
            e["value"] = text;
            if (auto array = typed_array(store, entry.key, text); !array.is_null())
                e["array"] = std::move(array);
        }
        entries.push_back(std::move(e));
    }
    Log scratch;
    return { { "coins", store.get_int("coins", 0) },
        { "guns", TypedPrefs(store, scratch).GetIntArray("PurchasedItem", 0, 1) },
        { "entries", std::move(entries) } };
}

json log_json(const Log& log, std::size_t since, std::size_t limit)
{
    const auto& lines = log.lines();
    json out = json::array();
    // Lines older than the log's window are gone; the page learns where the held ones start from "from".
    const std::uint64_t from = std::max<std::uint64_t>(since, lines.first_index());
    for (auto i = from; i < lines.end_index() && out.size() < limit; ++i) {
        const auto& line = lines.at(i);
        out.push_back({ { "frame", line.frame }, { "time", line.time },
            { "level", line.level == LogLevel::Error ? "error" : "info" }, { "text", line.text } });
    }
    return { { "total", lines.end_index() }, { "from", from }, { "lines", std::move(out) } };
}

}
