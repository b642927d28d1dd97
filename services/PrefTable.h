#pragma once
// The table behind the in-memory preference store: key to value, each entry held in the table's own array
// at (or a few places after) the position its key's hash names, in Robin Hood order. A lookup reads one run
// of neighbouring entries, where a node-based map walks a bucket, a chain and a node; and `prefetch` can ask
// for that run before a caller does other work (the SQLite write) and comes back to update the value, since
// its place follows from the key alone.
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
    // Sets the value of `key`, adding the key when it is new.
    void assign(std::string key, PrefValue value);
    void erase(std::string_view key);
    void clear();
    // Makes room for `count` keys at once, so filling the table from a file never holds two arrays.
    void reserve(std::size_t count);
    std::size_t size() const { return count_; }

    // Starts bringing the memory a lookup of `key` reads into the cache, without waiting for it.
    void prefetch(std::string_view key) const;

    template<class F>
    void for_each(F&& f) const
    {
        for (std::size_t i = 0; i < capacity_; ++i)
            if (entries_[i].hash)
                f(entries_[i].key, entries_[i].value);
    }

private:
    struct Entry {
        std::string key;
        PrefValue value;
        std::uint64_t hash = 0; // never 0 for a held key: 0 marks a free place
    };

    static std::uint64_t hash_of(std::string_view key);
    std::size_t home(std::uint64_t hash) const;
    std::size_t distance(std::size_t at) const; // from the held entry's home to `at`
    std::size_t next(std::size_t at) const { return at + 1 == capacity_ ? 0 : at + 1; }
    // The place holding `key`, or capacity_ when it is absent.
    std::size_t locate(std::string_view key, std::uint64_t hash) const;
    void place(Entry entry);
    void rebuild(std::size_t capacity);

    // A large table lives on huge pages: a lookup after other work then finds its page still mapped in the
    // TLB instead of walking the page tables.
    struct Release {
        std::size_t count; // value-initialised to 0 in an empty table
        void operator()(Entry* entries) const;
    };
    using Entries = std::unique_ptr<Entry[], Release>;
    static Entries allocate(std::size_t count);

    Entries entries_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

}
