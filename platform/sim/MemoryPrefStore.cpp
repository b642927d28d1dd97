/*
 * Keeps preferences in an in-memory map that batches of writes change and that lookups and a
 * sorted listing read.
 */
#include "platform/sim/MemoryPrefStore.h"

#include <algorithm>

namespace pitstop {

// The pointer leads into values_, so a later write can change or erase what it points at; null
// means no such key.
const PrefValue* MemoryPrefStore::find(std::string_view key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::optional<PrefValue> MemoryPrefStore::get(std::string_view key) const
{
    if (auto* value = find(key))
        return *value;
    return std::nullopt;
}

bool MemoryPrefStore::write_batch(std::span<const PrefWrite> writes)
{
    for (const auto& write : writes) {
        // A write without a value removes its key; if the key is absent, nothing happens.
        if (!write.value) {
            if (auto it = values_.find(write.key); it != values_.end())
                values_.erase(it);
        } else if (auto it = values_.find(write.key); it != values_.end()) {
            it->second = *write.value;
        } else {
            values_.emplace(write.key, *write.value);
        }
    }
    return true;
}

std::vector<PrefEntry> MemoryPrefStore::entries() const
{
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_)
        out.push_back(PrefEntry { key, value });
    // Sorting by key makes the listing independent of the map's own order.
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

}
