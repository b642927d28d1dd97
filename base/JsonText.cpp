/*
 * Parses a whole text into one JSON value, sorted or in document order, through one shared
 * template. A NUL is looked for first, then the library parses, and its exceptions come back as
 * errors, so a syntax error does not leave as a throw.
 */
#include <pitstop/base/JsonText.h>

#include <algorithm>
#include <string>

namespace pitstop {

namespace {

std::string position(std::string_view text, std::size_t at)
{
    const auto before = text.substr(0, at);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto line_start = before.rfind('\n');
    const auto column = at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

template<class Json>
Result<Json> parse(std::string_view text, int max_depth)
{
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        return Error { position(text, nul) + ": a NUL byte, which no JSON text holds" };
    bool too_deep = false;
    auto limit = [&](int depth, typename Json::parse_event_t event, Json&) {
        using E = typename Json::parse_event_t;
        // The outermost value starts at depth 0, so with a `max_depth` of 2 the third "[" of "[[["
        // is refused.
        if (max_depth > 0 && (event == E::object_start || event == E::array_start) && depth >= max_depth)
            too_deep = true;
        return !too_deep;
    };
    try {
        auto json = max_depth > 0 ? Json::parse(text.begin(), text.end(), limit) : Json::parse(text.begin(), text.end());
        // A false from the callback only discards values and the parse runs on, so the flag is
        // what turns excess depth into an error.
        if (too_deep)
            return Error { "arrays and objects nested deeper than " + std::to_string(max_depth) };
        return json;
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number beyond a double (1e999). The library's text leads with its own tag;
        // the position and the reason are what a reader needs.
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos)
            what = what.substr(at + 2);
        return Error { std::move(what) };
    }
}

}

Result<nlohmann::json> parse_json_text(std::string_view text, int max_depth)
{
    return parse<nlohmann::json>(text, max_depth);
}

Result<nlohmann::ordered_json> parse_ordered_json_text(std::string_view text, int max_depth)
{
    return parse<nlohmann::ordered_json>(text, max_depth);
}

}
