/*
 * Turns the JSON text parser's result into an optional, so a refusal's reason is dropped.
 */
#include <pitstop/base/JsonRecord.h>

#include <pitstop/base/JsonText.h>

namespace pitstop {

std::optional<nlohmann::json> parse_json(std::string_view text)
{
    auto json = parse_json_text(text);
    if (!json)
        return std::nullopt;
    return std::move(*json);
}

}
