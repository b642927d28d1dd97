#pragma once
// A view of a preference store whose every write is made durable against power loss, for code that writes
// through a helper taking a plain PrefStore (TypedPrefs' arrays):
//
//   SyncedPrefs synced(*services().prefs);
//   TypedPrefs(synced, log).SetIntArray("PurchasedItem", owned); // synced before it succeeds

#include <pitstop/services/PrefStore.h>

namespace pitstop {

class SyncedPrefs : public PrefStore {
public:
    explicit SyncedPrefs(PrefStore& base) : base_(base) {}

    std::optional<PrefValue> get(std::string_view key) const override { return base_.get(key); }
    Result<void> write_batch(std::span<const PrefWrite> writes, Durability = Durability::ProcessCrash) override
    {
        return base_.write_batch(writes, Durability::PowerLoss);
    }
    std::vector<PrefEntry> entries() const override { return base_.entries(); }
    const std::string* peek_string(std::string_view key) const override { return base_.peek_string(key); }
    Result<void> save_unsaved() override { return base_.save_unsaved(); }

private:
    PrefStore& base_;
};

}
