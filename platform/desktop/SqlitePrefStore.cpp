#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// Runs `sql`, giving each row to `row`; fails with SQLite's message, or with the first row that `row` fails.
Result<void> exec_rows(sqlite3* db, const char* sql, const std::function<Result<void>(sqlite3_stmt*)>& row = {})
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return Error { sqlite_message(db, rc) };
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!row)
            continue;
        if (auto taken = row(statement); !taken) {
            sqlite3_finalize(statement);
            return taken;
        }
    }
    Result<void> ran;
    if (rc != SQLITE_DONE)
        ran = Error { sqlite_message(db, rc) };
    sqlite3_finalize(statement);
    return ran;
}

}

namespace {

const char* const side_suffixes[] = { "-wal", "-shm", "-journal" };

// What the path names, without following a symbolic link: fails with the reason it cannot be a store file.
Result<void> check_kind(const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
        return Error { "a symbolic link, not a regular file" };
    if (S_ISDIR(info.st_mode))
        return Error { "a directory, not a regular file" };
    if (!S_ISREG(info.st_mode))
        return Error { "not a regular file" };
    return {};
}

// The side files SQLite keeps beside the store that this open call made; a refused open removes them again,
// as long as they hold nothing (a -shm file never holds anything that lasts).
struct SideFiles {
    std::string file;
    bool existed[3] = {};

    explicit SideFiles(std::string f) : file(std::move(f))
    {
        struct stat info;
        for (int i = 0; i < 3; ++i)
            existed[i] = ::lstat((file + side_suffixes[i]).c_str(), &info) == 0;
    }
    void remove_made() const
    {
        for (int i = 0; i < 3; ++i) {
            if (existed[i])
                continue;
            auto side = file + side_suffixes[i];
            struct stat info;
            if (::lstat(side.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (i == 1 || info.st_size == 0))
                ::unlink(side.c_str());
        }
    }
};

std::string folder_of(const std::string& file)
{
    auto slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

void sync_folder_of(const std::string& file)
{
    int dir = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}

Result<std::unique_ptr<SqlitePrefStore>> SqlitePrefStore::open(const std::string& file, Durability durability)
{
    // Nothing but a regular file, reached without a symbolic link, is opened: a link planted in the data
    // folder must not make the store write where it points, and a device or a pipe is no store.
    struct stat info;
    bool existed = ::lstat(file.c_str(), &info) == 0;
    if (existed)
        PITSTOP_TRY(check_kind(info));
    for (const char* suffix : side_suffixes) {
        if (::lstat((file + suffix).c_str(), &info) == 0) {
            if (auto kind = check_kind(info); !kind)
                return Error { file + suffix + " is " + kind.error() };
        }
    }
    // A reader of an earlier version left side files with the read-only mode the store had then, which
    // refuse every write now that the store may be written again: this user's own get the store's mode back.
    struct stat store_info;
    if (existed && ::access(file.c_str(), W_OK) == 0 && ::lstat(file.c_str(), &store_info) == 0)
        for (const char* suffix : { "-wal", "-shm" }) {
            auto side = file + suffix;
            struct stat side_info;
            if (::lstat(side.c_str(), &side_info) == 0 && S_ISREG(side_info.st_mode)
                && side_info.st_uid == ::geteuid() && (side_info.st_mode & S_IWUSR) == 0)
                ::chmod(side.c_str(), (store_info.st_mode | S_IWUSR) & 0666);
        }
    // Made here first so that the file (and the WAL and shared-memory files SQLite makes to match it) is
    // private to the user from the start.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return Error { errno == ELOOP ? "a symbolic link, not a regular file" : std::strerror(errno) };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error { "not a regular file" };
    }
    ::close(fd);
    if (!existed && durability == Durability::PowerLoss)
        sync_folder_of(file); // a power cut must not take the new file's name away from under its data

    SideFiles sides(file);
    auto store = open_sound(file, durability);
    if (!store) {
        sides.remove_made();
        if (!existed)
            ::unlink(file.c_str());
    }
    return store;
}

namespace {

// A file: URI for sqlite3_open_v2, the path's bytes outside the unreserved set percent-encoded.
std::string file_uri(const std::string& file, const char* parameters)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + parameters;
}

bool copy_file_to(const std::string& from, const std::string& to)
{
    std::error_code ec;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}

}

Result<std::unique_ptr<SqlitePrefStore>> SqlitePrefStore::open_read_only(const std::string& file)
{
    struct stat info;
    if (::lstat(file.c_str(), &info) != 0)
        return Error { std::strerror(errno) };
    PITSTOP_TRY(check_kind(info));
    // A reader that may write the file and its folder opens it as the game does (never creating it), so that
    // closing tidies the WAL as the game's own close would.
    SideFiles sides(file);
    if (::access(file.c_str(), W_OK) == 0 && ::access(folder_of(file).c_str(), W_OK) == 0) {
        auto store = open_sound(file, Durability::ProcessCrash, ReadAccess::Writable);
        if (!store)
            sides.remove_made();
        return store;
    }
    // Otherwise nothing may be made beside the file: a shared-memory file made here would carry the file's
    // read-only mode and refuse every later writer, and on a read-only mount none can be made at all.
    struct stat wal;
    bool wal_content = ::lstat((file + "-wal").c_str(), &wal) == 0 && S_ISREG(wal.st_mode) && wal.st_size > 0;
    if (!wal_content) // everything is in the file itself: read it as a file that cannot change
        return open_sound(file, Durability::ProcessCrash, ReadAccess::Immutable);
    if (::access((file + "-shm").c_str(), R_OK) == 0) // the WAL's index is there to share, read-only
        return open_sound(file, Durability::ProcessCrash, ReadAccess::ReadOnly);
    // A WAL without its index (a copied folder): read a private copy of the two, so that its batches count.
    std::string pattern = (std::filesystem::temp_directory_path() / "pitstop-read-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return Error { std::string("no private folder to read a copy in: ") + std::strerror(errno) };
    auto copy = pattern + "/prefs.sqlite";
    auto store = copy_file_to(file, copy) && copy_file_to(file + "-wal", copy + "-wal")
        ? open_sound(copy, Durability::ProcessCrash, ReadAccess::Writable)
        : Error { "cannot be copied to be read: " + std::string(std::strerror(errno)) };
    if (!store) {
        std::error_code ec;
        std::filesystem::remove_all(pattern, ec);
        return store;
    }
    (*store)->file_ = file;
    (*store)->scratch_folder_ = pattern;
    return store;
}

Result<std::unique_ptr<SqlitePrefStore>> SqlitePrefStore::open_sound(const std::string& file,
    Durability durability, std::optional<ReadAccess> reading)
{
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore());
    store->file_ = file;
    store->throwaway_ = durability == Durability::ProcessCrash;
    const bool read_only = reading.has_value();
    store->read_only_ = read_only;
    int flags = SQLITE_OPEN_READWRITE;
    std::string name = file;
    if (reading == ReadAccess::ReadOnly) {
        flags = SQLITE_OPEN_READONLY;
    } else if (reading == ReadAccess::Immutable) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = file_uri(file, "immutable=1");
    }
    int rc = sqlite3_open_v2(name.c_str(), &store->db_, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK)
        return Error { sqlite_message(store->db_, rc) };
    // Until the file has proved sound, closing must not checkpoint a WAL into it.
    sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(store->db_, 100);

    // Every row of the check is read; the last problem it lists is the one told.
    std::optional<std::string> damage;
    PITSTOP_TRY(exec_rows(store->db_, "PRAGMA quick_check", [&](sqlite3_stmt* row) -> Result<void> {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        if (!text || std::strcmp(text, "ok") != 0)
            damage = text ? text : "integrity check failed";
        return {};
    }));
    if (damage)
        return Error { *damage };

    bool has_table = false;
    bool has_other = false;
    PITSTOP_TRY(exec_rows(store->db_, "SELECT name FROM sqlite_schema", [&](sqlite3_stmt* row) -> Result<void> {
        auto* name = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        if (name && std::strcmp(name, "prefs") == 0)
            has_table = true;
        else
            has_other = true;
        return {};
    }));
    if (has_other && !has_table)
        return Error { "not a preference store" };
    if (has_table)
        PITSTOP_TRY(store->load());
    if (read_only) {
        sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return store;
    }

    // The sync level comes first, so that even switching a new file to WAL does not wait for a throwaway one.
    const char* sync = durability == Durability::ProcessCrash ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL";
    PITSTOP_TRY(exec_rows(store->db_, sync));
    PITSTOP_TRY(exec_rows(store->db_, "PRAGMA journal_mode=WAL"));
    PITSTOP_TRY(exec_rows(store->db_,
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID"));
    PITSTOP_TRY(store->prepare());
    sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return store;
}

Result<void> SqlitePrefStore::load()
{
    // Each row goes straight into the in-memory copy, made the right size first: a million keys are never
    // held twice, nor the copy's table in two sizes. A failed load throws the whole store away, so what it
    // has put by then does not matter.
    PITSTOP_TRY(exec_rows(db_, "SELECT count(*) FROM prefs", [&](sqlite3_stmt* row) -> Result<void> {
        cache_.reserve(std::size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(row, 0))));
        return {};
    }));
    return exec_rows(db_, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* row) -> Result<void> {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT)
            return Error { "a key that is not text" };
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
            std::size_t(sqlite3_column_bytes(row, 0)));
        int type = sqlite3_column_type(row, 2);
        switch (sqlite3_column_int(row, 1)) {
        case KindInt: {
            sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (type != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min()
                || v > std::numeric_limits<std::int32_t>::max())
                break;
            cache_.put(std::move(key), PrefValue(std::int32_t(v)));
            return {};
        }
        case KindFloat:
            // SQLite keeps a NaN as NULL.
            if (type == SQLITE_NULL) {
                cache_.put(std::move(key), PrefValue(std::numeric_limits<float>::quiet_NaN()));
                return {};
            }
            if (type != SQLITE_FLOAT)
                break;
            cache_.put(std::move(key), PrefValue(float(sqlite3_column_double(row, 2))));
            return {};
        case KindString:
            if (type != SQLITE_TEXT)
                break;
            cache_.put(std::move(key),
                PrefValue(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 2)),
                    std::size_t(sqlite3_column_bytes(row, 2)))));
            return {};
        }
        return Error { "a bad value under key \"" + key + "\"" };
    });
}

Result<void> SqlitePrefStore::prepare()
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
        { &sync_full_, "PRAGMA synchronous=FULL" },
        { &sync_normal_, "PRAGMA synchronous=NORMAL" },
    };
    for (auto& s : statements) {
        int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
        if (rc != SQLITE_OK)
            return Error { sqlite_message(db_, rc) };
    }
    return {};
}

SqlitePrefStore::~SqlitePrefStore()
{
    // A store that is never closed by hand still makes its last try: the program is ending.
    (void)save_unsaved(); // what is lost has its error line
    for (auto* statement : { begin_, commit_, rollback_, upsert_, erase_, sync_full_, sync_normal_ })
        sqlite3_finalize(statement);
    sqlite3_close(db_);
    if (!scratch_folder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch_folder_, ec);
    }
}

int SqlitePrefStore::step(sqlite3_stmt* statement)
{
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

bool SqlitePrefStore::run(sqlite3_stmt* statement) { return step(statement) == SQLITE_DONE; }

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

Result<void> SqlitePrefStore::write_batch(std::span<const PrefWrite> writes, Durability durability)
{
    auto saving = save(writes, durability == Durability::PowerLoss);
    if (saving.outcome != Outcome::Refused)
        (void)cache_.write_batch(writes); // memory takes every batch
    return saving.result;
}

Result<void> SqlitePrefStore::take_batch(std::span<PrefWrite> writes)
{
    // The file gets the values first, so a failed transaction leaves them in `writes` untouched.
    auto saving = save(writes, false);
    if (saving.outcome != Outcome::Refused)
        (void)cache_.take_batch(writes); // memory takes every batch
    return saving.result;
}

Result<void> SqlitePrefStore::save_unsaved()
{
    if (unsaved_.empty())
        return {};
    int code = persist({}, unsaved_synced_);
    if (code == SQLITE_OK) {
        saved_again();
        return {};
    }
    const std::string lost = "cannot be written (" + std::string(sqlite3_errstr(code)) + "); "
        + std::to_string(unsaved_.size()) + " changes kept in memory are lost";
    if (log_ && lost_reported_ != unsaved_.size())
        log_->error("Preference store " + file_ + " " + lost + " when the program ends");
    lost_reported_ = unsaved_.size();
    return Error { "the preference store " + file_ + " " + lost };
}

void SqlitePrefStore::saved_again()
{
    if (!unsaved_.empty() && log_)
        log_->info("Preference store " + file_ + " can be written again; the " + std::to_string(unsaved_.size())
            + " changes kept in memory are saved");
    unsaved_.clear();
    unsaved_synced_ = false;
    failing_ = false;
    lost_reported_ = 0;
}

namespace {

// Failures of the device rather than of the batch: the disk is full, read-only or failing.
bool device_failure(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

}

SqlitePrefStore::Saving SqlitePrefStore::save(std::span<const PrefWrite> writes, bool synced)
{
    if (read_only_)
        return { Outcome::Refused, Error { "the store was opened for reading only" } };
    // The in-memory copy is updated after the file; its memory is asked for now, so that it is in the cache
    // by the time the write to the file has come back.
    if (writes.size() == 1)
        cache_.prefetch(writes.front().key);
    int code = persist(writes, synced || unsaved_synced_);
    if (code == SQLITE_OK) {
        saved_again();
        return { Outcome::Saved, {} };
    }
    Error why { sqlite3_errstr(code) };
    if (!device_failure(code))
        return { Outcome::Refused, std::move(why) };
    // The game goes on with the change in memory; the next write that reaches the file saves it too.
    if (!failing_ && log_)
        log_->error("Preference store " + file_ + " cannot be written (" + why.text
            + "); changes are kept in memory until it can be written again");
    failing_ = true;
    unsaved_.insert(unsaved_.end(), writes.begin(), writes.end());
    unsaved_synced_ |= synced;
    return { Outcome::KeptInMemory, std::move(why) };
}

// One transaction holding the changes still unsaved and every write: SQLITE_OK once durable (synced to the
// device when `synced`), otherwise the failure's code with nothing of it applied.
int SqlitePrefStore::persist(std::span<const PrefWrite> writes, bool synced)
{
    // A throwaway store owes nothing to the disk, not even for the writes that others sync.
    synced = synced && !throwaway_;
    if (synced && step(sync_full_) != SQLITE_DONE)
        return sqlite3_extended_errcode(db_);
    int code = SQLITE_OK;
    if (unsaved_.empty() && writes.size() == 1) {
        // A single statement is a transaction of its own: a lone write needs no BEGIN and COMMIT around it.
        if (!apply(writes.front())) {
            code = sqlite3_extended_errcode(db_);
            if (code == SQLITE_OK || code == SQLITE_DONE)
                code = SQLITE_TOOBIG;
        }
    } else if (step(begin_) != SQLITE_DONE) {
        code = sqlite3_extended_errcode(db_);
    } else {
        // The changes still unsaved go first, so the file never holds a later batch without an earlier one.
        for (auto batch : { std::span<const PrefWrite>(unsaved_), writes }) {
            for (const auto& write : batch) {
                if (!apply(write)) {
                    code = sqlite3_extended_errcode(db_);
                    if (code == SQLITE_OK || code == SQLITE_DONE)
                        code = SQLITE_TOOBIG;
                    break;
                }
            }
            if (code != SQLITE_OK)
                break;
        }
        if (code != SQLITE_OK)
            run(rollback_);
        else if (step(commit_) != SQLITE_DONE) {
            code = sqlite3_extended_errcode(db_);
            // A failed COMMIT can leave the transaction open (SQLITE_BUSY); make sure nothing of it stays.
            if (!sqlite3_get_autocommit(db_))
                run(rollback_);
        }
    }
    if (synced)
        step(sync_normal_);
    return code;
}

std::unique_ptr<PrefStore> open_pref_store(const std::string& file, Log& log, Durability durability)
{
    auto store = SqlitePrefStore::open(file, durability);
    if (store) {
        (*store)->set_log(log);
        return std::move(*store);
    }
    log.error("Preference store " + file + " cannot be used (" + store.error()
        + "); the file is kept as it is and this run keeps its preferences in memory only");
    return std::make_unique<MemoryPrefStore>();
}

}
