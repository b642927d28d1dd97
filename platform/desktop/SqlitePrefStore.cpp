#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace pitstop {

namespace {

// The kind column; the value column holds INTEGER, REAL or TEXT to match.
enum Kind : int { KindInt = 0, KindFloat = 1, KindString = 2 };

std::string sqlite_message(sqlite3* db, int code)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

bool exec_rows(sqlite3* db, const char* sql, std::string& error,
    const std::function<bool(sqlite3_stmt*)>& row = {})
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite_message(db, rc);
        return false;
    }
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (row && !row(statement)) {
            sqlite3_finalize(statement);
            if (error.empty())
                error = "unexpected content";
            return false;
        }
    }
    if (rc != SQLITE_DONE)
        error = sqlite_message(db, rc);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& file, std::string& error, Access access)
{
    const bool read_only = access == Access::ReadOnly;
    // Made here first so that the file (and the WAL and shared-memory files SQLite makes to match it) is
    // private to the user from the start. A reader only checks that the file is there.
    int fd = ::open(file.c_str(), read_only ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    ::close(fd);

    // A reader of a file it may write opens it as the game does (no create), so that closing tidies the WAL
    // as the game's own close would; only a file it may not write is opened read-only.
    int flags = read_only && ::access(file.c_str(), W_OK) != 0 ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore());
    store->read_only_ = read_only;
    int rc = sqlite3_open_v2(file.c_str(), &store->db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite_message(store->db_, rc);
        return nullptr;
    }
    // Until the file has proved sound, closing must not checkpoint a WAL into it.
    sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(store->db_, 100);

    bool sound = true;
    if (!exec_rows(store->db_, "PRAGMA quick_check", error, [&](sqlite3_stmt* row) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            if (!text || std::strcmp(text, "ok") != 0) {
                error = text ? text : "integrity check failed";
                sound = false;
            }
            return true;
        }))
        return nullptr;
    if (!sound)
        return nullptr;

    bool has_table = false;
    bool has_other = false;
    if (!exec_rows(store->db_, "SELECT name FROM sqlite_schema", error, [&](sqlite3_stmt* row) {
            auto* name = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            if (name && std::strcmp(name, "prefs") == 0)
                has_table = true;
            else
                has_other = true;
            return true;
        }))
        return nullptr;
    if (has_other && !has_table) {
        error = "not a preference store";
        return nullptr;
    }
    if (has_table && !store->load(error))
        return nullptr;
    if (read_only) {
        sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return store;
    }

    if (!exec_rows(store->db_, "PRAGMA journal_mode=WAL", error)
        || !exec_rows(store->db_, "PRAGMA synchronous=NORMAL", error)
        || !exec_rows(store->db_,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
            "WITHOUT ROWID",
            error)
        || !store->prepare(error))
        return nullptr;
    sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return store;
}

bool SqlitePrefStore::load(std::string& error)
{
    std::vector<PrefWrite> rows;
    bool ok = exec_rows(db_, "SELECT key, kind, value FROM prefs", error, [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            error = "a key that is not text";
            return false;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
            std::size_t(sqlite3_column_bytes(row, 0)));
        int type = sqlite3_column_type(row, 2);
        switch (sqlite3_column_int(row, 1)) {
        case KindInt: {
            sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (type != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min()
                || v > std::numeric_limits<std::int32_t>::max())
                break;
            rows.push_back({ std::move(key), PrefValue(std::int32_t(v)) });
            return true;
        }
        case KindFloat:
            // SQLite keeps a NaN as NULL.
            if (type == SQLITE_NULL) {
                rows.push_back({ std::move(key), PrefValue(std::numeric_limits<float>::quiet_NaN()) });
                return true;
            }
            if (type != SQLITE_FLOAT)
                break;
            rows.push_back({ std::move(key), PrefValue(float(sqlite3_column_double(row, 2))) });
            return true;
        case KindString:
            if (type != SQLITE_TEXT)
                break;
            rows.push_back({ std::move(key),
                PrefValue(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)),
                    std::size_t(sqlite3_column_bytes(row, 2)))) });
            return true;
        }
        error = "a bad value under key \"" + key + "\"";
        return false;
    });
    if (!ok)
        return false;
    cache_.take_batch(rows);
    return true;
}

bool SqlitePrefStore::prepare(std::string& error)
{
    struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        { &begin_, "BEGIN IMMEDIATE" },
        { &commit_, "COMMIT" },
        { &rollback_, "ROLLBACK" },
        { &upsert_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)" },
        { &erase_, "DELETE FROM prefs WHERE key = ?1" },
    };
    for (auto& s : statements) {
        int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
        if (rc != SQLITE_OK) {
            error = sqlite_message(db_, rc);
            return false;
        }
    }
    return true;
}

SqlitePrefStore::~SqlitePrefStore()
{
    for (auto* statement : { begin_, commit_, rollback_, upsert_, erase_ })
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool SqlitePrefStore::run(sqlite3_stmt* statement)
{
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        last_error_ = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool SqlitePrefStore::apply(const PrefWrite& write)
{
    auto key_size = static_cast<int>(write.key.size());
    if (write.key.size() > std::size_t(std::numeric_limits<int>::max()))
        return false;
    if (!write.value) {
        sqlite3_bind_text(erase_, 1, write.key.data(), key_size, SQLITE_STATIC);
        return run(erase_);
    }
    sqlite3_bind_text(upsert_, 1, write.key.data(), key_size, SQLITE_STATIC);
    const PrefValue& value = *write.value;
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 2, KindInt);
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(upsert_, 2, KindFloat);
        sqlite3_bind_double(upsert_, 3, double(*f));
    } else {
        const auto& s = std::get<std::string>(value);
        if (s.size() > std::size_t(std::numeric_limits<int>::max())) {
            sqlite3_clear_bindings(upsert_);
            return false;
        }
        sqlite3_bind_int(upsert_, 2, KindString);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    return run(upsert_);
}

bool SqlitePrefStore::write_batch(std::span<const PrefWrite> writes)
{
    if (!persist(writes))
        return false;
    cache_.write_batch(writes);
    return true;
}

bool SqlitePrefStore::take_batch(std::span<PrefWrite> writes)
{
    // The file gets the values first, so a failed transaction leaves them in `writes` untouched.
    if (!persist(writes))
        return false;
    cache_.take_batch(writes);
    return true;
}

// One transaction holding every write; false, with nothing of it applied, when it could not be made durable.
bool SqlitePrefStore::persist(std::span<const PrefWrite> writes)
{
    if (read_only_) {
        last_error_ = "the store was opened for reading only";
        return false;
    }
    if (!run(begin_))
        return false;
    for (const auto& write : writes) {
        if (!apply(write)) {
            run(rollback_);
            return false;
        }
    }
    if (!run(commit_)) {
        // A failed COMMIT can leave the transaction open (SQLITE_BUSY); make sure nothing of it stays.
        if (!sqlite3_get_autocommit(db_))
            run(rollback_);
        return false;
    }
    return true;
}

std::unique_ptr<PrefStore> open_pref_store(const std::string& file, Log& log)
{
    std::string error;
    if (auto store = SqlitePrefStore::open(file, error))
        return store;
    log.error("Preference store " + file + " cannot be used (" + error
        + "); the file is kept as it is and this run keeps its preferences in memory only");
    return std::make_unique<MemoryPrefStore>();
}

}
