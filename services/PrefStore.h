#pragma once
// The persistent key-value preference store: 32-bit ints, 32-bit floats and strings by key.
// Reads come from memory. A key holding another kind reads as missing for the kind asked.
//
// Durability: a write that has succeeded survives a crash of the process. A write made with
// Durability::PowerLoss (money and ownership: coins credited or spent, a reward kept pending or paid, a gun
// bought or granted) has also reached the device when it succeeds, so a power cut cannot take it back;
// it costs a sync, so it is for the few writes a minute that need it. Either way a batch is applied whole
// or not at all, and after a crash or a power cut the store holds what some prefix of the acknowledged
// batches made.

#include <pitstop/base/Result.h>

#include <concepts>
#include <cstddef>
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

enum class Durability {
    ProcessCrash, // in the operating system's hands: a kill of the process keeps it
    PowerLoss,    // on the device: a power cut keeps it too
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
    // Applies every write or none. Fails, with the reason when the store can tell ("attempt to write a
    // readonly database"; empty otherwise), when the store could not make it as durable as asked
    // (Durability::PowerLoss: on the device when it succeeds). A store with nothing to sync (memory) takes
    // both alike; a store that wraps another passes the durability on.
    virtual Result<void> write_batch(std::span<const PrefWrite> writes, Durability durability = Durability::ProcessCrash) = 0;
    virtual std::vector<PrefEntry> entries() const = 0; // sorted by key

    // write_batch that may move the values out of `writes` instead of copying them, for multi-megabyte
    // texts; what is left in `writes` afterwards is unspecified. By default it copies.
    virtual Result<void> take_batch(std::span<PrefWrite> writes) { return write_batch(writes); }
    // The stored text without a copy, valid until the next write; null when the key is absent, holds
    // another kind, or the store keeps no copy in memory (then use find_string).
    virtual const std::string* peek_string(std::string_view /*key*/) const { return nullptr; }

    // The close path: tries once more to write what the store keeps in memory only (writes that a full or
    // failing disk refused). Fails when some of those changes are still not in the file, naming the file,
    // why and how many ("the preference store F cannot be written (W); N changes kept in memory are
    // lost"). The store stays usable. A store that keeps nothing apart from its file keeps this default; a
    // store that wraps another passes it on.
    virtual Result<void> save_unsaved() { return {}; }

    // A text buffer the store no longer needs (the last large text a write replaced), to build the next
    // large text in without a fresh allocation; empty when there is none. Its contents are unspecified.
    virtual std::string reusable_text() { return {}; }

    bool has_key(std::string_view key) const { return get(key).has_value(); }
    std::optional<std::int32_t> find_int(std::string_view key) const;
    std::optional<float> find_float(std::string_view key) const;
    std::optional<std::string> find_string(std::string_view key) const;
    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
    float get_float(std::string_view key, float fallback = 0) const;
    std::string get_string(std::string_view key, std::string_view fallback = {}) const;

    Result<void> set_int(std::string_view key, std::int32_t value, Durability durability = Durability::ProcessCrash);
    Result<void> set_float(std::string_view key, float value, Durability durability = Durability::ProcessCrash);
    Result<void> set_string(std::string_view key, std::string_view value, Durability durability = Durability::ProcessCrash);
    // Only a std::string rvalue takes this form: the text is moved into the store.
    template<std::same_as<std::string> S>
    Result<void> set_string(std::string_view key, S&& value)
    {
        PrefWrite w { std::string(key), PrefValue(std::move(value)) };
        return take_batch({ &w, 1 });
    }
    Result<void> delete_key(std::string_view key, Durability durability = Durability::ProcessCrash);
};

}
