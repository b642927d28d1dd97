#pragma once
// A preference store that lives in memory only: the scenarios' fresh install, the tests, and the fall-back
// when the store file cannot be used. Every write succeeds.
//
//   MemoryPrefStore prefs;
//   prefs.set_int("Coins", 10);

#include <pitstop/services/PrefStore.h>

#include <pitstop/services/PrefTable.h>

#include <string>
#include <string_view>

namespace pitstop {

class MemoryPrefStore : public PrefStore {
public:
    std::optional<PrefValue> get(std::string_view key) const override;
    Result<void> write_batch(std::span<const PrefWrite> writes, Durability durability = Durability::ProcessCrash) override;
    Result<void> take_batch(std::span<PrefWrite> writes) override;
    std::vector<PrefEntry> entries() const override;
    const std::string* peek_string(std::string_view key) const override;
    std::string reusable_text() override { return std::move(spare_); }

    // Sets one value, for filling the store from a file row by row without a batch in between.
    void put(std::string key, PrefValue value) { values_.assign(std::move(key), std::move(value)); }
    // Makes room for `count` keys before they are put.
    void reserve(std::size_t count) { values_.reserve(count); }
    // Starts loading what a write of `key` will touch, ahead of other work done before that write.
    void prefetch(std::string_view key) const { values_.prefetch(key); }

    // The stored value without a copy; null when the key is absent.
    const PrefValue* find(std::string_view key) const;
    void clear()
    {
        values_.clear();
        spare_ = {};
    }

private:
    bool plain() const;
    template<class Writes>
    void apply(Writes& writes);

    PrefTable values_;
    // The buffer of the last large text replaced by a moved-in one: a typed array rewritten every frame
    // then builds its text in the same memory each time, instead of mapping and faulting in fresh pages.
    std::string spare_;
};

}
