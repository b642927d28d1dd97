#pragma once
// The table behind the in-memory preference store: key to value, with the entries side by side in large
// blocks and an open-addressing index of 8-byte slots beside them. A lookup touches one slot and one entry,
// where a node-based map walks a bucket, a chain and a node; and `prefetch` starts loading both before a
// caller does other work (the SQLite write) and comes back to update the value.
//
//   PrefTable table;
//   table.assign("Coins", PrefValue(10));
//   if (const PrefValue* v = table.find("Coins")) ...
//
// Entries keep no order. Pointers to values stay valid until the next assign or erase.

#include <pitstop/services/PrefStore.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

class PrefTable {
public:
    PrefTable() = default;
    PrefTable(const PrefTable& other);
    PrefTable& operator=(const PrefTable& other);
    PrefTable(PrefTable&&) noexcept = default;
    PrefTable& operator=(PrefTable&&) noexcept = default;

    PrefValue* find(std::string_view key);
    const PrefValue* find(std::string_view key) const { return const_cast<PrefTable*>(this)->find(key); }
    // Sets the value of `key`, adding the key when it is new; returns the stored value.
    PrefValue& assign(std::string key, PrefValue value);
    void erase(std::string_view key);
    void clear();
    std::size_t size() const { return count_; }

    // Starts bringing the memory a lookup of `key` reads into the cache, without waiting for it.
    void prefetch(std::string_view key) const;

    template<class F>
    void for_each(F&& f) const
    {
        for (std::size_t i = 0; i < count_; ++i)
            f(entry(i).key, entry(i).value);
    }

private:
    struct Entry {
        std::string key;
        PrefValue value;
        std::uint64_t hash = 0;
    };
    static constexpr std::size_t block_bits = 10;
    static constexpr std::size_t block_size = std::size_t(1) << block_bits;

    static std::uint64_t hash_of(std::string_view key);
    Entry& entry(std::size_t i) const { return blocks_[i >> block_bits][i & (block_size - 1)]; }
    std::size_t mask() const { return slots_.size() - 1; }
    // The position of `key`'s slot, or of the empty slot where it would go.
    std::size_t probe(std::string_view key, std::uint64_t hash) const;
    std::size_t add(std::string key, std::uint64_t hash, PrefValue value);
    void grow();
    void remove_slot(std::size_t at);

    // A slot holds the hash's low 32 bits above the entry's index plus one; zero is empty.
    std::vector<std::uint64_t> slots_;
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    std::size_t count_ = 0;
};

}
