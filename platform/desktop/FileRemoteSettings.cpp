/*
 * Loads a JSON object from a file into an in-memory store that answers the reads, keeping only
 * booleans and whole numbers that json_whole accepts as an int.
 */
#include <pitstop/platform/desktop/FileRemoteSettings.h>

#include <pitstop/base/ReadFile.h>
#include <pitstop/base/JsonRecord.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace pitstop {

Result<void> FileRemoteSettings::load()
{
    // Cleared first, so a failed load leaves no values from an earlier one.
    values_.clear();
    auto text = read_file(file_, max_text_file_bytes);
    if (!text)
        return Error { text.error() };
    auto json = parse_json_text(*text);
    if (!json || !json->is_object())
        return Error { file_ + " is not a JSON object" };
    for (const auto& [key, value] : json->items()) {
        if (value.is_boolean()) {
            values_.set_bool(key, value.get<bool>());
        } else if (int v = 0; json_whole(value, v) == JsonWhole::Whole) {
            values_.set_int(key, v);
        }
    }
    return {};
}

}
