#pragma once
// Collects preference writes and applies them to the real store in one atomic batch, so that values which
// must change together (a charge and the gun it paid for) either all reach storage or none do.
//
//   PrefBatch batch(*services().prefs);
//   TypedPrefs(batch, log).SetIntArray("PurchasedItem", owned); // encoded exactly as TypedPrefs stores it
//   batch.set_int("coins", balance);
//   if (!batch.commit()) ... nothing was changed
//
// Reads see the base store with the collected writes laid over it. Writes never fail while collecting;
// only `commit` touches the base store.

#include <pitstop/services/PrefStore.h>

#include <vector>

namespace pitstop {

class PrefBatch : public PrefStore {
public:
    explicit PrefBatch(PrefStore& base) : base_(base) {}

    std::optional<PrefValue> get(std::string_view key) const override;
    // Collected; one write with Durability::PowerLoss makes the whole batch commit so.
    Result<void> write_batch(std::span<const PrefWrite> writes, Durability durability = Durability::ProcessCrash) override;
    std::vector<PrefEntry> entries() const override;

    const std::vector<PrefWrite>& writes() const { return writes_; }
    // Applies every collected write to the base store in one batch, synced when any of them was written
    // synced; succeeds when it made them durable, else fails with the base store's reason. The collected
    // writes are dropped either way.
    Result<void> commit();

private:
    const PrefWrite* latest(std::string_view key) const;

    PrefStore& base_;
    std::vector<PrefWrite> writes_;
    bool synced_ = false;
};

}
