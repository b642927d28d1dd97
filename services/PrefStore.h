#pragma once
// The persistent key-value preference store: 32-bit ints, 32-bit floats and strings by key.
// Reads come from memory; a write that has returned true is durable. A key holding another kind reads as
// missing for the kind asked.

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pitstop {

using PrefValue = std::variant<std::int32_t, float, std::string>;

struct PrefEntry {
    std::string key;
    PrefValue value;
};

// One write of a batch: a value to set, or nullopt to delete the key.
struct PrefWrite {
    std::string key;
    std::optional<PrefValue> value;
};

class PrefStore {
public:
    virtual ~PrefStore() = default;

    virtual std::optional<PrefValue> get(std::string_view key) const = 0;
    // Applies every write or none. Returns false when the store could not make it durable.
    virtual bool write_batch(std::span<const PrefWrite> writes) = 0;
    virtual std::vector<PrefEntry> entries() const = 0; // sorted by key

    // write_batch that may move the values out of `writes` instead of copying them, for multi-megabyte
    // texts; what is left in `writes` afterwards is unspecified. By default it copies.
    virtual bool take_batch(std::span<PrefWrite> writes) { return write_batch(writes); }
    // The stored text without a copy, valid until the next write; null when the key is absent, holds
    // another kind, or the store keeps no copy in memory (then use find_string).
    virtual const std::string* peek_string(std::string_view /*key*/) const { return nullptr; }
    // Why the latest refused write was refused, when the store can tell ("attempt to write a readonly
    // database"); empty otherwise.
    virtual std::string refusal() const { return {}; }

    bool has_key(std::string_view key) const { return get(key).has_value(); }
    std::optional<std::int32_t> find_int(std::string_view key) const;
    std::optional<float> find_float(std::string_view key) const;
    std::optional<std::string> find_string(std::string_view key) const;
    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0) const;
    std::string get_string(std::string_view key, std::string_view fallback = {}) const;

    bool set_int(std::string_view key, std::int32_t value);
    bool set_float(std::string_view key, float value);
    bool set_string(std::string_view key, std::string_view value);
    // Only a std::string rvalue takes this form: the text is moved into the store.
    template<std::same_as<std::string> S>
    bool set_string(std::string_view key, S&& value)
    {
        PrefWrite w { std::string(key), PrefValue(std::move(value)) };
        return take_batch({ &w, 1 });
    }
    bool delete_key(std::string_view key);
};

}
