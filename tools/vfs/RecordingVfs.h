#pragma once
// A SQLite VFS between SQLite and the file system, for the tests of the store's durability: it passes every
// call on to the real VFS and records each write, truncation, sync and deletion, so a test can rebuild what
// a device would hold had the power failed at any point; and it can fail writes and syncs as a full or
// failing disk does.
//
//   RecordingVfs vfs;                       // registered as "pitstop-recording", not yet the default
//   vfs.set_default(true);                  // stores opened from now on go through it
//   vfs.set_mark([&] { return journal_size(); });
//   ... run the game ...
//   auto ops = vfs.take_ops();
//   vfs.fail_writes(SQLITE_FULL);           // every write and sync fails from now on; 0 heals
//
// One instance at a time (SQLite's VFS list is process-wide); the shared-memory file is not recorded (it
// holds nothing that outlasts the processes that use it).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_vfs;

namespace pitstop {

struct VfsOp {
    enum class Kind { Write, Truncate, Sync, Delete } kind = Kind::Write;
    std::string file;         // the path as SQLite names it
    std::int64_t offset = 0;  // Write: where the bytes go; Truncate: the new size
    std::string data;         // Write: the bytes
    std::uint64_t mark = 0;   // what the mark function said just before the call
};

class RecordingVfs {
public:
    RecordingVfs();
    ~RecordingVfs();
    RecordingVfs(const RecordingVfs&) = delete;
    RecordingVfs& operator=(const RecordingVfs&) = delete;

    // Makes this VFS SQLite's default (true) or the real one again (false).
    void set_default(bool on);
    void set_recording(bool on) { recording_ = on; }
    void set_mark(std::function<std::uint64_t()> mark) { mark_ = std::move(mark); }
    std::vector<VfsOp> take_ops();

    // Every write, truncation and sync fails with `code` (SQLITE_FULL, SQLITE_IOERR_WRITE...) until it is
    // called again with 0.
    void fail_writes(int code) { fail_code_ = code; }
    // Fails the `count` writes, truncations and syncs that come `from` calls from now with `code`: a disk
    // that fails for a while and then works again.
    void fail_window(std::size_t from, std::size_t count, int code)
    {
        window_from_ = device_calls_ + from;
        window_end_ = window_from_ + count;
        window_code_ = code;
    }
    // Counts one write, truncation or sync; the code it must fail with, or 0.
    int next_fault()
    {
        auto n = device_calls_++;
        if (fail_code_)
            return fail_code_;
        return n >= window_from_ && n < window_end_ ? window_code_ : 0;
    }
    // Syncs are passed on but not recorded: the tests' model of a disk that claims to sync and does not.
    void set_ignore_syncs(bool on) { ignore_syncs_ = on; }

    // Called by the VFS's methods.
    void record(VfsOp op);
    bool ignore_syncs() const { return ignore_syncs_; }

private:
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs* shim_ = nullptr;
    bool recording_ = true;
    bool ignore_syncs_ = false;
    int fail_code_ = 0;
    std::size_t device_calls_ = 0;
    std::size_t window_from_ = 0, window_end_ = 0;
    int window_code_ = 0;
    std::function<std::uint64_t()> mark_;
    std::vector<VfsOp> ops_;
};

}
