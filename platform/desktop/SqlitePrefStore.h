#pragma once
// The preference store on disk: one SQLite file (WAL journal, synchronous=NORMAL, mode 0600) with an
// in-memory copy that serves every read.
//
//   auto prefs = open_pref_store(folder + "/prefs.sqlite", log);
//   prefs->set_int("Coins", 10);                        // ok: durable against a kill of the process
//   prefs->set_int("coins", 10, Durability::PowerLoss); // ok: also synced to the device
//
// Each write, or each write_batch, is one transaction: once it has succeeded the value is in the WAL
// file in the OS's hands, so killing the process keeps it; a power cut may lose the last of these writes
// but leaves the file sound, holding a prefix of the batches. A synced batch commits with
// synchronous=FULL: the WAL, with every batch before it, is on the device when the call returns.
//
// A write that fails for want of space, on a read-only file or with an I/O error fails (with SQLite's
// reason) but is kept
// in memory (reads see it) and saved together with the next write that reaches the file; the first such
// failure logs one error line, the recovery one info line. Closing (save_unsaved, and the destructor) tries
// once more to save what is kept; what still cannot be written is logged at error level with its count. Any other failure (the file locked by another
// process, a value too large) leaves both the file and the in-memory copy as they were.
//
// Only a regular file reached without a symbolic link is opened (nor may its -wal, -shm or -journal be
// anything else); a refused open leaves no file behind that it made. A file that cannot be opened, is
// damaged, or is some other SQLite database is logged at error level and left byte for byte as it is (for
// recovery by hand); open_pref_store then returns an in-memory store so the game still runs.
//
// Thread rules: one thread; another process may hold the file open (SQLite's locks), in which case a write
// waits up to 100 ms and then fails.

#include <pitstop/base/Log.h>
#include <pitstop/base/Result.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace pitstop {

// A store opened with `durability` makes no write more durable than that. A throwaway store (a run that
// deletes its files when it ends) is opened with Durability::ProcessCrash and never waits for the disk: the
// file is written the same way but never synced, so a kill of the process still keeps every write that
// returned and only a crash of the whole machine can lose them.

std::unique_ptr<PrefStore> open_pref_store(const std::string& file, Log& log,
    Durability durability = Durability::PowerLoss);

class SqlitePrefStore : public PrefStore {
public:
    // Fails with the reason when the file cannot be used as a preference store.
    static Result<std::unique_ptr<SqlitePrefStore>> open(const std::string& file,
        Durability durability = Durability::PowerLoss);
    ~SqlitePrefStore() override;
    // An existing store file opened for reading: it is never created or changed, a file the user may not
    // write (or on a read-only mount) is read all the same with nothing made beside it, and every write is
    // refused. The same refusals as open() otherwise.
    static Result<std::unique_ptr<SqlitePrefStore>> open_read_only(const std::string& file);
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    std::optional<PrefValue> get(std::string_view key) const override { return cache_.get(key); }
    Result<void> write_batch(std::span<const PrefWrite> writes, Durability durability = Durability::ProcessCrash) override;
    Result<void> take_batch(std::span<PrefWrite> writes) override;
    std::vector<PrefEntry> entries() const override { return cache_.entries(); }
    const std::string* peek_string(std::string_view key) const override { return cache_.peek_string(key); }
    std::string reusable_text() override { return cache_.reusable_text(); }
    Result<void> save_unsaved() override;

    // Where the error line of a file that cannot be written, and the line when it can again, go; the log must
    // outlive the store (its destructor may write there).
    void set_log(Log& log) { log_ = &log; }

private:
    SqlitePrefStore() = default;
    // How a reader opens the file: as the game does; read-only, sharing the WAL index that is there; or as a
    // file that cannot change (no WAL to read, no side file made, no lock taken).
    enum class ReadAccess { Writable, ReadOnly, Immutable };
    static Result<std::unique_ptr<SqlitePrefStore>> open_sound(const std::string& file, Durability durability,
        std::optional<ReadAccess> reading = std::nullopt);
    Result<void> prepare();
    Result<void> load();
    int step(sqlite3_stmt* statement);
    bool run(sqlite3_stmt* statement);
    bool apply(const PrefWrite& write);
    // Refused and KeptInMemory come with why the file did not take the writes.
    enum class Outcome { Saved, KeptInMemory, Refused };
    struct Saving {
        Outcome outcome;
        Result<void> result;
    };
    Saving save(std::span<const PrefWrite> writes, bool synced);
    int persist(std::span<const PrefWrite> writes, bool synced);
    void saved_again();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* sync_full_ = nullptr;
    sqlite3_stmt* sync_normal_ = nullptr;
    MemoryPrefStore cache_;
    std::string file_;
    Log* log_ = nullptr;
    // Writes the file refused for want of space or an I/O error, kept in memory and saved with the next
    // write that succeeds (whole, in order, before it).
    std::vector<PrefWrite> unsaved_;
    bool unsaved_synced_ = false;
    bool failing_ = false;
    std::size_t lost_reported_ = 0; // the count of kept changes that the last error line said are lost
    bool read_only_ = false;
    bool throwaway_ = false; // never synced: opened with Durability::ProcessCrash
    std::string scratch_folder_; // where a reader's private copy lives, removed with the store
};

}
