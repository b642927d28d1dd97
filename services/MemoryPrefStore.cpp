#include <pitstop/services/MemoryPrefStore.h>

#include <algorithm>
#include <type_traits>
#include <typeinfo>

namespace pitstop {

namespace {
// Below this a text comes from the allocator's free lists anyway.
constexpr std::size_t spare_threshold = 256 * 1024;
}

const PrefValue* MemoryPrefStore::find(std::string_view key) const
{
    return values_.find(key);
}

std::optional<PrefValue> MemoryPrefStore::get(std::string_view key) const
{
    if (auto* value = find(key))
        return *value;
    return std::nullopt;
}

// A class derived from this one may override get or write_batch (to refuse writes, say); it keeps its say
// over every read and write, because the no-copy forms act only in a plain MemoryPrefStore and otherwise
// fall back to the base ones.
bool MemoryPrefStore::plain() const { return typeid(*this) == typeid(MemoryPrefStore); }

const std::string* MemoryPrefStore::peek_string(std::string_view key) const
{
    if (!plain())
        return PrefStore::peek_string(key);
    auto* value = find(key);
    return value ? std::get_if<std::string>(value) : nullptr;
}

// Copies from a span of const writes, moves from a span of mutable ones.
template<class Writes>
void MemoryPrefStore::apply(Writes& writes)
{
    constexpr bool moving = !std::is_const_v<typename Writes::element_type>;
    for (auto& write : writes) {
        if (!write.value) {
            values_.erase(write.key);
        } else if (PrefValue* stored = values_.find(write.key)) {
            if constexpr (moving) {
                auto* old = std::get_if<std::string>(stored);
                if (old && old->capacity() >= spare_threshold && old->capacity() > spare_.capacity()
                    && std::holds_alternative<std::string>(*write.value)) {
                    spare_.swap(*old);
                    stored->swap(*write.value);
                } else {
                    *stored = std::move(*write.value);
                }
            } else
                *stored = *write.value;
        } else {
            if constexpr (moving)
                values_.assign(std::move(write.key), std::move(*write.value));
            else
                values_.assign(write.key, *write.value);
        }
    }
}

Result<void> MemoryPrefStore::write_batch(std::span<const PrefWrite> writes, Durability)
{
    apply(writes);
    return {};
}

Result<void> MemoryPrefStore::take_batch(std::span<PrefWrite> writes)
{
    if (!plain())
        return PrefStore::take_batch(writes);
    apply(writes);
    return {};
}

std::vector<PrefEntry> MemoryPrefStore::entries() const
{
    std::vector<PrefEntry> out;
    out.reserve(values_.size());
    values_.for_each([&](const std::string& key, const PrefValue& value) { out.push_back(PrefEntry { key, value }); });
    std::sort(out.begin(), out.end(), [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return out;
}

}
