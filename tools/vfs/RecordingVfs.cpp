/*
 * Registers a SQLite VFS that sits in front of the unix one and keeps a log of what is done to
 * files. Writes, truncations, syncs and deletions first ask the owning RecordingVfs for a fault
 * code; a nonzero one goes back to SQLite and nothing else happens. Otherwise the operation is
 * logged and then passed to the real VFS. Other calls are forwarded unlogged. Callbacks reach the
 * owner through pAppData or the pointer kept in each open file, and the log is collected with
 * take_ops.
 */
#include <pitstop/tools/vfs/RecordingVfs.h>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <utility>

namespace pitstop {

namespace {

constexpr const char* shim_name = "pitstop-recording";

// SQLite hands out file objects aligned to 8 bytes, so the shim asks for no more than that; its size stays a
// multiple of 8, which keeps the real file that follows it aligned as the real VFS expects.
struct alignas(8) ShimFile {
    // Must stay the first member: SQLite holds only a sqlite3_file pointer, and shim() casts that
    // same address back to a ShimFile.
    sqlite3_file base;
    RecordingVfs* owner;
    // A pointer because SQLite supplies raw memory and no constructor runs on it; x_open allocates
    // the string and x_close deletes it.
    std::string* name;
    sqlite3_file* real;
};

static_assert(sizeof(ShimFile) % 8 == 0, "the real file after the shim must stay 8-byte aligned");

RecordingVfs* owner_of(sqlite3_vfs* vfs) { return static_cast<RecordingVfs*>(vfs->pAppData); }
// Looked up by name, since set_default can make the shim the default, and asking for the default
// would then lead back here and recurse.
sqlite3_vfs* real_of(sqlite3_vfs*) { return sqlite3_vfs_find("unix"); }
ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f)->real; }

int x_close(sqlite3_file* f)
{
    int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    delete shim(f)->name;
    return rc;
}
int x_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int x_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    auto* s = shim(f);
    if (int code = s->owner->next_fault())
        return code;
    // The bytes are copied because the buffer is SQLite's and is only good for the duration of the
    // call.
    s->owner->record({ VfsOp::Kind::Write, *s->name, offset, std::string(static_cast<const char*>(buffer), std::size_t(amount)) });
    return s->real->pMethods->xWrite(s->real, buffer, amount, offset);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size)
{
    auto* s = shim(f);
    // The low byte is the primary code. SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10,
    // SQLITE_IOERR, so it becomes the truncate variant; SQLITE_FULL, 13, goes back unchanged.
    if (int code = s->owner->next_fault())
        return (code & 0xff) == SQLITE_IOERR ? SQLITE_IOERR_TRUNCATE : code;
    // The new length travels in the offset field, where the replay in Disk::play reads it.
    s->owner->record({ VfsOp::Kind::Truncate, *s->name, size, {} });
    return s->real->pMethods->xTruncate(s->real, size);
}
int x_sync(sqlite3_file* f, int flags)
{
    auto* s = shim(f);
    if (int code = s->owner->next_fault())
        return (code & 0xff) == SQLITE_IOERR ? SQLITE_IOERR_FSYNC : code;
    // An ignored sync is only left out of the log. The real file is still synced, so the running
    // program notices nothing and the loss shows only in the replay.
    if (!s->owner->ignore_syncs())
        s->owner->record({ VfsOp::Kind::Sync, *s->name, 0, {} });
    return s->real->pMethods->xSync(s->real, flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int x_lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int x_unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int x_check_reserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int x_file_control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int x_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int x_shm_unmap(sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
int x_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

// Filled by position, so the order must follow sqlite3_io_methods. Version 3 lets SQLite call the
// shared memory and fetch methods, which forward without checking the real file's version.
const sqlite3_io_methods shim_methods = {
    3, x_close, x_read, x_write, x_truncate, x_sync, x_file_size, x_lock, x_unlock, x_check_reserved,
    x_file_control, x_sector_size, x_device, x_shm_map, x_shm_lock, x_shm_barrier, x_shm_unmap, x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags)
{
    auto* s = shim(f);
    s->base.pMethods = nullptr;
    s->owner = owner_of(vfs);
    // The real file lies right behind the shim in the same block: with 8-byte pointers the shim
    // takes 32 bytes, so it begins at byte 32.
    s->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(ShimFile));
    s->real->pMethods = nullptr;
    auto* base = real_of(vfs);
    int rc = base->xOpen(base, name, s->real, flags, out_flags);
    if (rc != SQLITE_OK) {
        // With base.pMethods still null SQLite will not call x_close after a failed open, so a
        // half-opened real file has to be closed here.
        if (s->real->pMethods)
            s->real->pMethods->xClose(s->real);
        return rc;
    }
    // SQLite passes a null name for temporary files, which are logged under an empty one.
    s->name = new std::string(name ? name : "");
    s->base.pMethods = &shim_methods;
    return SQLITE_OK;
}
int x_delete(sqlite3_vfs* vfs, const char* name, int sync_dir)
{
    auto* owner = owner_of(vfs);
    if (int code = owner->next_fault())
        return (code & 0xff) == SQLITE_IOERR ? SQLITE_IOERR_DELETE : code;
    owner->record({ VfsOp::Kind::Delete, name, 0, {} });
    return real_of(vfs)->xDelete(real_of(vfs), name, sync_dir);
}
int x_access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return real_of(vfs)->xAccess(real_of(vfs), name, flags, out);
}
int x_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return real_of(vfs)->xFullPathname(real_of(vfs), name, size, out);
}
void* x_dl_open(sqlite3_vfs* vfs, const char* name) { return real_of(vfs)->xDlOpen(real_of(vfs), name); }
void x_dl_error(sqlite3_vfs* vfs, int size, char* out) { real_of(vfs)->xDlError(real_of(vfs), size, out); }
void (*x_dl_sym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return real_of(vfs)->xDlSym(real_of(vfs), handle, symbol);
}
void x_dl_close(sqlite3_vfs* vfs, void* handle) { real_of(vfs)->xDlClose(real_of(vfs), handle); }
int x_randomness(sqlite3_vfs* vfs, int size, char* out) { return real_of(vfs)->xRandomness(real_of(vfs), size, out); }
int x_sleep(sqlite3_vfs* vfs, int micro) { return real_of(vfs)->xSleep(real_of(vfs), micro); }
int x_current_time(sqlite3_vfs* vfs, double* out) { return real_of(vfs)->xCurrentTime(real_of(vfs), out); }
int x_last_error(sqlite3_vfs* vfs, int size, char* out) { return real_of(vfs)->xGetLastError(real_of(vfs), size, out); }
int x_current_time64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return real_of(vfs)->xCurrentTimeInt64(real_of(vfs), out);
}

}

RecordingVfs::RecordingVfs()
{
    real_ = sqlite3_vfs_find("unix");
    shim_ = new sqlite3_vfs {};
    shim_->iVersion = 2;
    // SQLite allocates this many bytes per file, so it must cover both the shim and the real file
    // after it.
    shim_->szOsFile = int(sizeof(ShimFile)) + real_->szOsFile;
    shim_->mxPathname = real_->mxPathname;
    shim_->zName = shim_name;
    // The callbacks keep this address, so the object must not move while the VFS is registered.
    shim_->pAppData = this;
    shim_->xOpen = x_open;
    shim_->xDelete = x_delete;
    shim_->xAccess = x_access;
    shim_->xFullPathname = x_full_pathname;
    shim_->xDlOpen = x_dl_open;
    shim_->xDlError = x_dl_error;
    shim_->xDlSym = x_dl_sym;
    shim_->xDlClose = x_dl_close;
    shim_->xRandomness = x_randomness;
    shim_->xSleep = x_sleep;
    shim_->xCurrentTime = x_current_time;
    shim_->xGetLastError = x_last_error;
    shim_->xCurrentTimeInt64 = x_current_time64;
    sqlite3_vfs_register(shim_, 0);
}

RecordingVfs::~RecordingVfs()
{
    // The unix VFS becomes the default before the shim is unregistered and freed. Connections
    // opened through the shim must be closed by then, as they still point to it.
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(shim_);
    delete shim_;
}

// Registering a VFS again only changes which one is the default. Connections already open keep
// theirs.
void RecordingVfs::set_default(bool on) { sqlite3_vfs_register(on ? shim_ : real_, 1); }

void RecordingVfs::record(VfsOp op)
{
    if (!recording_)
        return;
    // Taken before the operation reaches the real file. With the journal length as mark, a batch
    // whose begin line ends at byte 120 counts as begun for a write marked 120, but not for one
    // marked 119.
    op.mark = mark_ ? mark_() : 0;
    ops_.push_back(std::move(op));
}

// Leaves the log empty, so a call just before a session drops earlier operations and the next
// returns that session's alone.
std::vector<VfsOp> RecordingVfs::take_ops() { return std::exchange(ops_, {}); }

}
