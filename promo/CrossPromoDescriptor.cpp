/*
 * Turns descriptor text into a CrossPromoDescriptor, from the whole document down to single
 * members. The version is read leniently and falls back to 0, while the app list is read strictly:
 * one bad entry rejects the whole document, so a caller never receives a partial list.
 */
#include <pitstop/promo/CrossPromoDescriptor.h>

#include <pitstop/base/JsonRecord.h>
#include <pitstop/base/StrictNumber.h>

#include <utility>

namespace pitstop {

namespace {

bool is_white(char c)
{
    // The fixed set does not depend on the locale, and negative char values need no cast as they
    // would for std::isspace.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A member that must be text: missing and null read as no text, any other kind rejects the item.
bool read_text_member(const nlohmann::json& object, const char* name, std::string& out)
{
    auto it = object.find(name);
    // Succeeds without touching out, so the caller's initial value stands.
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

}

std::optional<std::int32_t> parse_int32_text(std::string_view text)
{
    while (!text.empty() && is_white(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_white(text.back()))
        text.remove_suffix(1);
    // Only the ends are trimmed: " 42\n" arrives here as "42", but "4 2" keeps its inner space.
    auto value = parse_whole<std::int32_t>(text);
    if (!value)
        return std::nullopt;
    return *value;
}

std::int32_t read_descriptor_version(const nlohmann::json& value)
{
    if (std::int32_t v = 0; json_whole(value, v) == JsonWhole::Whole)
        return v;
    if (value.is_string())
        return parse_int32_text(value.get_ref<const std::string&>()).value_or(0);
    return 0; // fractions (7.0 included), truth values, null, objects, arrays
}

std::optional<AppItem> parse_app_item(const nlohmann::json& value)
{
    if (!value.is_object())
        return std::nullopt;
    AppItem item;
    // An object with only "Id" is accepted and leaves the title and icon address empty; a number
    // in any of the three rejects it.
    if (!read_text_member(value, "AppTitle", item.AppTitle) || !read_text_member(value, "IconUrl", item.IconUrl)
        || !read_text_member(value, "Id", item.Id))
        return std::nullopt;
    return item;
}

std::optional<CrossPromoDescriptor> parse_descriptor(std::string_view text)
{
    auto json = parse_json_text(text);
    if (!json || !json->is_object())
        return std::nullopt;
    CrossPromoDescriptor desc;
    if (auto it = json->find(KEY_VERSION); it != json->end())
        desc.Version = read_descriptor_version(*it);
    auto list_key = std::string(KEY_APPLIST) + std::string(KEY_ANDROID);
    auto list = json->find(list_key);
    // The version read above is still returned, with no items and a count of 0.
    if (list == json->end())
        return desc;
    if (!list->is_array())
        return std::nullopt;
    desc.Items.reserve(list->size());
    for (const auto& element : *list) {
        auto item = parse_app_item(element);
        if (!item)
            return std::nullopt;
        desc.Items.push_back(std::move(*item));
    }
    // Counted from the items read, so it always matches the list whatever count the document may
    // state.
    desc.AppsCount = static_cast<std::int32_t>(desc.Items.size());
    return desc;
}

}
