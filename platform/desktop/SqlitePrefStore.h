#pragma once
// The preference store on disk: one SQLite file (WAL journal, synchronous=NORMAL, mode 0600) with an
// in-memory copy that serves every read.
//
//   auto prefs = open_pref_store(folder + "/prefs.sqlite", log);
//   prefs->set_int("Coins", 10); // true: durable against a kill of the process
//
// Each write, or each write_batch, is one transaction: once it has returned true the value is in the WAL
// file in the OS's hands, so killing the process keeps it; a power cut may lose the last writes but leaves
// the file sound. A write that fails leaves both the file and the in-memory copy as they were.
//
// A file that cannot be opened, is damaged, or is some other SQLite database is logged at error level and
// left byte for byte as it is (for recovery by hand); open_pref_store then returns an in-memory store so
// the game still runs. Only that one open call logs.
//
// Thread rules: one thread; another process may hold the file open (SQLite's locks), in which case a write
// waits up to 100 ms and then fails.

#include <pitstop/base/Log.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace pitstop {

std::unique_ptr<PrefStore> open_pref_store(const std::string& file, Log& log);

class SqlitePrefStore : public PrefStore {
public:
    // ReadOnly opens an existing file for reading: it never creates the file, never changes its contents,
    // works on a file the user may not write, and refuses every write.
    enum class Access { ReadWrite, ReadOnly };

    // Null, with the reason in `error`, when the file cannot be used as a preference store.
    static std::unique_ptr<SqlitePrefStore> open(const std::string& file, std::string& error,
        Access access = Access::ReadWrite);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    std::optional<PrefValue> get(std::string_view key) const override { return cache_.get(key); }
    bool write_batch(std::span<const PrefWrite> writes) override;
    bool take_batch(std::span<PrefWrite> writes) override;
    std::vector<PrefEntry> entries() const override { return cache_.entries(); }
    const std::string* peek_string(std::string_view key) const override { return cache_.peek_string(key); }
    std::string refusal() const override { return last_error_; }

private:
    SqlitePrefStore() = default;
    bool prepare(std::string& error);
    bool load(std::string& error);
    bool run(sqlite3_stmt* statement);
    bool apply(const PrefWrite& write);
    bool persist(std::span<const PrefWrite> writes);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    bool read_only_ = false;
    std::string last_error_;
    MemoryPrefStore cache_;
};

}
