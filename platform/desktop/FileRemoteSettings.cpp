#include <pitstop/platform/desktop/FileRemoteSettings.h>

#include <pitstop/base/JsonRecord.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace pitstop {

Result<void> FileRemoteSettings::load()
{
    values_.clear();
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return Error { "cannot read " + file_ };
    std::ostringstream text;
    text << in.rdbuf();
    auto json = parse_json(text.str());
    if (!json || !json->is_object())
        return Error { file_ + " is not a JSON object" };
    for (const auto& [key, value] : json->items()) {
        if (value.is_boolean()) {
            values_.set_bool(key, value.get<bool>());
        } else if (value.is_number_integer()) {
            auto v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                values_.set_int(key, int(v));
        }
    }
    return {};
}

}
