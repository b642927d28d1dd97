/*
 * Sits between the game and the real preference store, and writes a journal line before and after
 * each batch it passes on. Every batch goes through record(), which first decides whether to
 * refuse it, then journals it, hands it to the inner store and books the change in coins. A begin
 * line without its ack therefore marks a batch the inner store failed or a kill interrupted.
 */
#include <pitstop/simulation/LedgerPrefStore.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <fstream>

namespace pitstop {

namespace {

nlohmann::json describe(const PrefWrite& w)
{
    // A write without a value is a deletion, told apart by its kind and not by the null alone.
    if (!w.value)
        return nlohmann::json::array({ w.key, "delete", nullptr });
    return std::visit(
        [&](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            const char* kind = std::is_same_v<V, std::int32_t> ? "int" : std::is_same_v<V, float> ? "float" : "string";
            return nlohmann::json::array({ w.key, kind, v });
        },
        *w.value);
}

}

LedgerPrefStore::LedgerPrefStore(std::unique_ptr<PrefStore> inner) : inner_(std::move(inner)) {}

Result<void> LedgerPrefStore::open_journal(const std::filesystem::path& journal)
{
    // Batch numbers go on from the last run that wrote this journal (a pipe has none to read).
    std::error_code ec;
    std::ifstream existing;
    // Opening a pipe to read could block. Left unopened, the stream fails the first getline and
    // numbering stays at 1.
    if (std::filesystem::is_regular_file(journal, ec))
        existing.open(journal);
    for (std::string line; std::getline(existing, line);) {
        // Parsing without exceptions turns a broken line into a discarded value, which is_object()
        // rejects. With begins 6 and 7 found, the next batch is 8.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("begin") && j["begin"].is_number_integer())
            next_batch_ = std::max(next_batch_, j["begin"].get<std::int64_t>() + 1);
    }
    auto opened = PITSTOP_TRY(OutputFile::open("--journal", journal, {}, OutputFile::Mode::Append, 0600));
    journal_.emplace(std::move(opened));
    return {};
}

LedgerPrefStore::~LedgerPrefStore() = default;

// Callers check journal_ first, as it is dereferenced here.
void LedgerPrefStore::journal_line(const std::string& line)
{
    // One write() per line: a kill leaves whole lines only, and what was written is in the file at once.
    if (auto written = journal_->write(line + "\n"); !written && journal_kept_)
        journal_kept_ = std::move(written);
}

Result<void> LedgerPrefStore::record(std::span<const PrefWrite> writes, bool synced)
{
    ++batches_;
    // A refused batch takes no number and leaves no journal line. While this count runs down, a
    // refused key stays armed.
    if (refusals_ > 0) {
        --refusals_;
        ++refused_;
        return Error { "database or disk is full" };
    }
    if (!refused_key_.empty()
        && std::any_of(writes.begin(), writes.end(), [&](const PrefWrite& w) { return w.key == refused_key_; })) {
        refused_key_.clear();
        ++refused_;
        return Error { "database or disk is full" };
    }
    std::optional<std::int32_t> coins_before;
    bool touches_coins = false;
    for (const auto& w : writes)
        touches_coins |= w.key == "coins";
    if (touches_coins)
        coins_before = inner_->find_int("coins");

    const auto batch = next_batch_++;
    if (journal_) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& w : writes)
            list.push_back(describe(w));
        nlohmann::json line { { "begin", batch }, { "writes", list } };
        if (synced)
            line["synced"] = true;
        // Invalid UTF-8 in a key or value would make dump() throw, so it is replaced.
        journal_line(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    PITSTOP_TRY(inner_->write_batch(writes, synced ? Durability::PowerLoss : Durability::ProcessCrash));
    if (journal_)
        journal_line(nlohmann::json { { "ack", batch } }.dump());

    if (touches_coins) {
        auto after = inner_->find_int("coins");
        // Widened to 64 bits so the difference cannot overflow. From 100 to 70 coins gives -30,
        // which adds 30 to spent_; a missing balance counts as 0.
        std::int64_t delta = static_cast<std::int64_t>(after.value_or(0)) - coins_before.value_or(0);
        (delta > 0 ? earned_ : spent_) += delta > 0 ? delta : -delta;
    }
    return {};
}

}
