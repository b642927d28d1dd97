#include <pitstop/base/JsonRecord.h>

namespace pitstop {

std::optional<nlohmann::json> parse_json(std::string_view text)
{
    auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

}
