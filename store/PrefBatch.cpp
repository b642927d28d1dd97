/*
 * Answers reads from the collected writes first and the base store second, and hands the writes
 * over in one call on commit.
 */
#include <pitstop/store/PrefBatch.h>

#include <map>
#include <utility>

namespace pitstop {

const PrefWrite* PrefBatch::latest(std::string_view key) const
{
    // Newest first, because a key may be written several times and the last write counts.
    for (auto it = writes_.rbegin(); it != writes_.rend(); ++it)
        if (it->key == key)
            return &*it;
    return nullptr;
}

std::optional<PrefValue> PrefBatch::get(std::string_view key) const
{
    // A collected removal is a write without a value: it answers "absent" here instead of falling
    // through to the base store's old value.
    if (const auto* w = latest(key))
        return w->value;
    return base_.get(key);
}

Result<void> PrefBatch::write_batch(std::span<const PrefWrite> writes, Durability durability)
{
    synced_ = synced_ || durability == Durability::PowerLoss;
    writes_.insert(writes_.end(), writes.begin(), writes.end());
    return {};
}

std::vector<PrefEntry> PrefBatch::entries() const
{
    std::map<std::string, PrefValue, std::less<>> merged;
    for (auto& e : base_.entries())
        merged.emplace(std::move(e.key), std::move(e.value));
    for (const auto& w : writes_) {
        if (w.value)
            merged.insert_or_assign(w.key, *w.value);
        else
            merged.erase(w.key);
    }
    std::vector<PrefEntry> out;
    out.reserve(merged.size());
    for (auto& [key, value] : merged)
        out.push_back(PrefEntry { key, std::move(value) });
    return out;
}

Result<void> PrefBatch::commit()
{
    // Emptied before the base store is called, so the batch can collect anew however that write
    // ends.
    auto writes = std::move(writes_);
    writes_.clear();
    bool synced = std::exchange(synced_, false);
    if (writes.empty())
        return {};
    return base_.write_batch(writes, synced ? Durability::PowerLoss : Durability::ProcessCrash);
}

}
