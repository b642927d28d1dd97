/*
 * Reads the descriptor's JSON text into a version and a list of apps, giving nullopt for text it
 * refuses. read_catalogue_listing checks the kind of each app member before text_member copies it,
 * while an unusable version becomes 0 and refuses nothing. decimal_whole serves both the version
 * text here and the model's reading of icon file names.
 */
#include <pitstop/simulation/CatalogueListing.h>

#include <nlohmann/json.hpp>

#include <climits>

namespace pitstop {

namespace {

using json = nlohmann::json;

std::int32_t version_of(const json& v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::uint64_t(INT32_MAX) ? std::int32_t(v.get<std::uint64_t>()) : 0;
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        return n >= INT32_MIN && n <= INT32_MAX ? std::int32_t(n) : 0;
    }
    if (!v.is_string())
        return 0;
    std::string_view s = v.get_ref<const std::string&>();
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    if (s.starts_with('+'))
        s.remove_prefix(1);
    auto n = s.starts_with('+') ? std::nullopt : decimal_whole(s);
    return n && *n >= INT32_MIN && *n <= INT32_MAX ? std::int32_t(*n) : 0;
}

// get throws on a member that is neither null nor a string, so the caller has to check the kinds
// first.
std::string text_member(const json& app, const char* member)
{
    auto m = app.find(member);
    return m == app.end() || m->is_null() ? std::string() : m->get<std::string>();
}

}

std::optional<std::int64_t> decimal_whole(std::string_view text)
{
    std::size_t at = text.starts_with('-') ? 1 : 0;
    // Nineteen digits hold any 64-bit value; leading zeros count towards that limit too.
    if (at == text.size() || text.size() - at > 19)
        return std::nullopt;
    std::int64_t n = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return std::nullopt;
        const int digit = text[at] - '0';
        // Division truncates towards zero: for digit 8 the bound is -922337203685477580, so
        // INT64_MIN is reached, while for digit 9 it is -922337203685477579 and that same n is
        // refused.
        if (n < (INT64_MIN + digit) / 10)
            return std::nullopt;
        n = n * 10 - digit; // counted downwards, so INT64_MIN fits
    }
    if (!text.starts_with('-')) {
        if (n == INT64_MIN)
            return std::nullopt;
        n = -n;
    }
    return n;
}

std::optional<CatalogueListing> read_catalogue_listing(std::string_view text)
{
    auto doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    CatalogueListing read;
    // A descriptor without the list is accepted with no apps; a list that is null is refused.
    if (auto list = doc.find("AppsList-Android"); list != doc.end()) {
        if (!list->is_array())
            return std::nullopt;
        for (const auto& app : *list) {
            if (!app.is_object())
                return std::nullopt;
            for (const char* member : { "AppTitle", "IconUrl", "Id" })
                if (auto m = app.find(member); m != app.end() && !m->is_null() && !m->is_string())
                    return std::nullopt;
            read.apps.push_back({ text_member(app, "IconUrl"), text_member(app, "Id") });
        }
    }
    auto version = doc.find("Version");
    read.version = version == doc.end() ? 0 : version_of(*version);
    return read;
}

}
