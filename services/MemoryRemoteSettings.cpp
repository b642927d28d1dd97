/*
 * Looks settings up by key and converts between the two kinds on reading. The fallback covers
 * absent keys only.
 */
#include <pitstop/services/MemoryRemoteSettings.h>

namespace pitstop {

void MemoryRemoteSettings::remove(std::string_view key)
{
    if (auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

int MemoryRemoteSettings::get_int(std::string_view key, int fallback) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    if (auto* b = std::get_if<bool>(&it->second))
        return *b ? 1 : 0;
    // The variant holds an int or a bool, so with bool ruled out this get cannot throw.
    return std::get<int>(it->second);
}

bool MemoryRemoteSettings::get_bool(std::string_view key, bool fallback) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return fallback;
    if (auto* i = std::get_if<int>(&it->second))
        return *i != 0;
    return std::get<bool>(it->second);
}

}
