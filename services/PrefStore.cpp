/*
 * Typed access on top of two virtual calls: reads go through get, and each write or delete becomes
 * a batch of one for write_batch. The find forms give nullopt both for an absent key and for a
 * value of another kind, and the get forms turn that into the fallback.
 */
#include <pitstop/services/PrefStore.h>

namespace pitstop {

std::optional<std::int32_t> PrefStore::find_int(std::string_view key) const
{
    auto v = get(key);
    // Kinds are not converted: an int 3 read with find_float gives nullopt, so get_float returns
    // its fallback.
    if (v && std::holds_alternative<std::int32_t>(*v))
        return std::get<std::int32_t>(*v);
    return std::nullopt;
}

std::optional<float> PrefStore::find_float(std::string_view key) const
{
    auto v = get(key);
    if (v && std::holds_alternative<float>(*v))
        return std::get<float>(*v);
    return std::nullopt;
}

std::optional<std::string> PrefStore::find_string(std::string_view key) const
{
    auto v = get(key);
    if (v && std::holds_alternative<std::string>(*v))
        return std::get<std::string>(std::move(*v));
    return std::nullopt;
}

std::int32_t PrefStore::get_int(std::string_view key, std::int32_t fallback) const
{
    return find_int(key).value_or(fallback);
}

float PrefStore::get_float(std::string_view key, float fallback) const
{
    return find_float(key).value_or(fallback);
}

std::string PrefStore::get_string(std::string_view key, std::string_view fallback) const
{
    auto v = find_string(key);
    return v ? std::move(*v) : std::string(fallback);
}

Result<void> PrefStore::set_int(std::string_view key, std::int32_t value, Durability durability)
{
    PrefWrite w { std::string(key), PrefValue(value) };
    // The span points at the local w, so it is valid only until write_batch returns.
    return write_batch({ &w, 1 }, durability);
}

Result<void> PrefStore::set_float(std::string_view key, float value, Durability durability)
{
    PrefWrite w { std::string(key), PrefValue(value) };
    return write_batch({ &w, 1 }, durability);
}

Result<void> PrefStore::set_string(std::string_view key, std::string_view value, Durability durability)
{
    PrefWrite w { std::string(key), PrefValue(std::string(value)) };
    return write_batch({ &w, 1 }, durability);
}

Result<void> PrefStore::delete_key(std::string_view key, Durability durability)
{
    // A write without a value means deletion, which lets deletes share the batch path with sets.
    PrefWrite w { std::string(key), std::nullopt };
    return write_batch({ &w, 1 }, durability);
}

}
