#include <pitstop/services/PrefTable.h>

#include <functional>

namespace pitstop {

namespace {
constexpr std::uint64_t index_bits = 0xFFFFFFFFu;

std::uint64_t make_slot(std::uint64_t hash, std::size_t index)
{
    return (hash & index_bits) << 32 | (std::uint64_t(index) + 1);
}

std::size_t slot_index(std::uint64_t slot) { return std::size_t(slot & index_bits) - 1; }
}

PrefTable::PrefTable(const PrefTable& other) : slots_(other.slots_), count_(other.count_)
{
    for (std::size_t b = 0; b < other.blocks_.size(); ++b)
        blocks_.push_back(std::make_unique<Entry[]>(block_size));
    for (std::size_t i = 0; i < count_; ++i)
        entry(i) = other.entry(i);
}

PrefTable& PrefTable::operator=(const PrefTable& other)
{
    if (this != &other)
        *this = PrefTable(other);
    return *this;
}

std::uint64_t PrefTable::hash_of(std::string_view key) { return std::hash<std::string_view> {}(key); }

std::size_t PrefTable::probe(std::string_view key, std::uint64_t hash) const
{
    const std::uint64_t tag = hash & index_bits;
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
        const std::uint64_t s = slots_[i];
        if (!s || ((s >> 32) == tag && entry(slot_index(s)).key == key))
            return i;
    }
}

PrefValue* PrefTable::find(std::string_view key)
{
    if (count_ == 0)
        return nullptr;
    const std::uint64_t s = slots_[probe(key, hash_of(key))];
    return s ? &entry(slot_index(s)).value : nullptr;
}

void PrefTable::prefetch(std::string_view key) const
{
    if (count_ == 0)
        return;
    // Only asked for, never waited on: the caller's own work goes on while the slot comes in.
    __builtin_prefetch(&slots_[hash_of(key) & mask()]);
}

PrefValue& PrefTable::assign(std::string key, PrefValue value)
{
    const std::uint64_t hash = hash_of(key);
    if (count_ != 0) {
        if (const std::uint64_t s = slots_[probe(key, hash)]) {
            PrefValue& stored = entry(slot_index(s)).value;
            stored = std::move(value);
            return stored;
        }
    }
    return entry(add(std::move(key), hash, std::move(value))).value;
}

std::size_t PrefTable::add(std::string key, std::uint64_t hash, PrefValue value)
{
    // At most half the slots are in use, so a probe ends after a few steps.
    if ((count_ + 1) * 2 > slots_.size())
        grow();
    if ((count_ >> block_bits) == blocks_.size())
        blocks_.push_back(std::make_unique<Entry[]>(block_size));
    const std::size_t index = count_;
    Entry& e = entry(index);
    e.key = std::move(key);
    e.value = std::move(value);
    e.hash = hash;
    slots_[probe(e.key, hash)] = make_slot(hash, index);
    ++count_;
    return index;
}

void PrefTable::grow()
{
    std::vector<std::uint64_t> larger(slots_.empty() ? 16 : slots_.size() * 2, 0);
    slots_.swap(larger);
    for (std::size_t index = 0; index < count_; ++index) {
        std::size_t i = entry(index).hash & mask();
        while (slots_[i])
            i = (i + 1) & mask();
        slots_[i] = make_slot(entry(index).hash, index);
    }
}

// Empties a slot and moves later slots of the same run back into the gap, so no probe stops short.
void PrefTable::remove_slot(std::size_t at)
{
    std::size_t hole = at;
    for (std::size_t i = (at + 1) & mask(); slots_[i]; i = (i + 1) & mask()) {
        const std::size_t home = std::size_t(slots_[i] >> 32) & mask();
        const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!stays) {
            slots_[hole] = slots_[i];
            hole = i;
        }
    }
    slots_[hole] = 0;
}

void PrefTable::erase(std::string_view key)
{
    if (count_ == 0)
        return;
    const std::size_t at = probe(key, hash_of(key));
    if (!slots_[at])
        return;
    const std::size_t index = slot_index(slots_[at]);
    remove_slot(at);
    // The last entry fills the gap, so the entries stay side by side.
    const std::size_t last = count_ - 1;
    if (index != last) {
        Entry& moved = entry(last);
        std::size_t i = moved.hash & mask();
        while (slot_index(slots_[i]) != last)
            i = (i + 1) & mask();
        slots_[i] = make_slot(moved.hash, index);
        entry(index) = std::move(moved);
    }
    entry(last) = Entry {};
    --count_;
}

void PrefTable::clear()
{
    slots_ = std::vector<std::uint64_t>();
    blocks_ = std::vector<std::unique_ptr<Entry[]>>();
    count_ = 0;
}

}
