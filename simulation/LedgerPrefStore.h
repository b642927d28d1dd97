#pragma once
// A preference store that passes everything to the real one and keeps the books of a session: coins earned
// and spent (from the writes to "coins"), and, when given a journal file, one line per batch before it is
// written and one after it has been made durable. The crash suite replays that journal to tell which writes
// the game was told had succeeded.
//
// Journal lines, JSON each: {"begin":N,"writes":[[KEY,"int"|"float"|"string"|"delete",VALUE],...]} (with
// "synced":true for a batch made durable against power loss) and {"ack":N}. An N is unique across the runs that share a journal (it starts after the last one found).

#include <pitstop/base/OutputFile.h>
#include <pitstop/services/PrefStore.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace pitstop {

class LedgerPrefStore : public PrefStore {
public:
    explicit LedgerPrefStore(std::unique_ptr<PrefStore> inner);
    ~LedgerPrefStore() override;

    std::optional<PrefValue> get(std::string_view key) const override { return inner_->get(key); }
    Result<void> write_batch(std::span<const PrefWrite> writes, Durability durability = Durability::ProcessCrash) override
    {
        return record(writes, durability == Durability::PowerLoss);
    }
    std::vector<PrefEntry> entries() const override { return inner_->entries(); }
    const std::string* peek_string(std::string_view key) const override { return inner_->peek_string(key); }
    Result<void> save_unsaved() override { return inner_->save_unsaved(); }

    std::int64_t coins_earned() const { return earned_; }
    std::int64_t coins_spent() const { return spent_; }
    // Batches asked of the store so far, refused ones included: a reader can tell cheaply whether it changed.
    std::uint64_t batches() const { return batches_; }
    // The next `count` batches are refused as a full or failing disk would refuse them (nothing is written).
    void refuse_batches(int count) { refusals_ = count > 0 ? count : 0; }
    // The next batch that writes (or deletes) this key is refused, and only that one: the second half of a
    // change made in two batches, when the first went through.
    void refuse_key(std::string key) { refused_key_ = std::move(key); }
    std::uint64_t refused() const { return refused_; }
    // Starts the journal, appended to what earlier runs left there; fails with why the file cannot be
    // opened ("--journal PATH: cannot be written: ..."), and the batches then go on without one.
    Result<void> open_journal(const std::filesystem::path& journal);
    // Ok while every line has reached the journal; otherwise the failure of the first line that did not.
    // The batches go on reaching the store either way: the game is not told of a journal it never asked for.
    const Result<void>& journal_kept() const { return journal_kept_; }

private:
    Result<void> record(std::span<const PrefWrite> writes, bool synced);
    void journal_line(const std::string& line);

    std::unique_ptr<PrefStore> inner_;
    std::optional<OutputFile> journal_;
    Result<void> journal_kept_;
    std::int64_t next_batch_ = 1;
    std::int64_t earned_ = 0;
    std::int64_t spent_ = 0;
    std::uint64_t batches_ = 0;
    int refusals_ = 0;
    std::string refused_key_;
    std::uint64_t refused_ = 0;
};

}
