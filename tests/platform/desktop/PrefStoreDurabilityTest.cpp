// The store's promises on a device that fails: synced writes reach it, refused writes stay in memory until it
// takes them again, and nothing but a regular file is ever opened as the store.
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/tools/vfs/RecordingVfs.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "pitstop-durable-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(std::string_view name) const { return (path / name).string(); }
    fs::path path;
};

int errors(const Log& log)
{
    int n = 0;
    for (const auto& line : log.lines())
        n += line.level == LogLevel::Error;
    return n;
}

TEST(SqlitePrefStoreDurability, OnlyASyncedBatchIsOnTheDeviceWhenItReturns)
{
    TempDir dir;
    RecordingVfs vfs;
    vfs.set_default(true);
    auto opened = SqlitePrefStore::open(dir.file("prefs.sqlite"));
    ASSERT_TRUE(opened) << opened.error();
    auto& store = *opened;
    vfs.take_ops();

    // Whether the last recorded call of a batch is a sync of the WAL, with the batch's frames before it.
    auto ends_synced = [&] {
        auto ops = vfs.take_ops();
        bool wrote = false;
        for (const auto& op : ops)
            wrote |= op.kind == VfsOp::Kind::Write && op.file.ends_with("-wal");
        EXPECT_TRUE(wrote);
        return !ops.empty() && ops.back().kind == VfsOp::Kind::Sync && ops.back().file.ends_with("-wal");
    };
    ASSERT_TRUE(store->set_int("Toturial", 1));
    EXPECT_FALSE(ends_synced());
    ASSERT_TRUE(store->set_int("coins", 50, Durability::PowerLoss));
    EXPECT_TRUE(ends_synced());
    ASSERT_TRUE(store->set_int("Toturial", 2)); // back to the ordinary cost afterwards
    EXPECT_FALSE(ends_synced());
    vfs.set_default(false);
}

// A disk that is full, read-only or failing: the write says it is not durable, the game reads its value from
// memory, one error line tells why, and the next write that reaches the file saves what was kept.
TEST(SqlitePrefStoreDurability, RefusedWritesWaitInMemoryUntilTheFileTakesThemAgain)
{
    for (int code : { SQLITE_FULL, SQLITE_IOERR_WRITE, SQLITE_READONLY }) {
        SCOPED_TRACE(sqlite3_errstr(code));
        TempDir dir;
        RecordingVfs vfs;
        vfs.set_default(true);
        Log log;
        {
            auto store = open_pref_store(dir.file("prefs.sqlite"), log);
            ASSERT_TRUE(store->set_int("coins", 10, Durability::PowerLoss));

            vfs.fail_writes(code);
            PrefWrite purchase[] = { { "coins", PrefValue(0) }, { "Guns", PrefValue(3) } };
            EXPECT_FALSE(store->write_batch(purchase, Durability::PowerLoss));
            EXPECT_FALSE(store->set_string("Name", "Ada"));
            EXPECT_EQ(store->get_int("coins"), 0);
            EXPECT_EQ(store->get_int("Guns"), 3);
            EXPECT_EQ(store->get_string("Name"), "Ada");
            EXPECT_EQ(errors(log), 1) << "one line for the failing file, not one per write";

            vfs.fail_writes(0);
            EXPECT_TRUE(store->set_int("Ammo", 7));
            EXPECT_EQ(errors(log), 1);
        }
        vfs.set_default(false);
        auto opened = SqlitePrefStore::open(dir.file("prefs.sqlite"));
        ASSERT_TRUE(opened) << opened.error();
        auto& reopened = *opened;
        EXPECT_EQ(reopened->get_int("coins"), 0);
        EXPECT_EQ(reopened->get_int("Guns"), 3);
        EXPECT_EQ(reopened->get_string("Name"), "Ada");
        EXPECT_EQ(reopened->get_int("Ammo"), 7);
    }
}

// The disk is freed after the last write, before the program ends: closing the store saves what it kept in
// memory. A disk still full at the close loses it, and one error line says so with the count.
TEST(SqlitePrefStoreDurability, ClosingSavesWhatWasKeptInMemory)
{
    for (bool freed : { true, false }) {
        SCOPED_TRACE(freed ? "freed before the close" : "still full at the close");
        TempDir dir;
        RecordingVfs vfs;
        vfs.set_default(true);
        Log log;
        {
            auto store = open_pref_store(dir.file("prefs.sqlite"), log);
            ASSERT_TRUE(store->set_int("coins", 10));
            vfs.fail_writes(SQLITE_FULL);
            EXPECT_FALSE(store->set_int("coins", 25, Durability::PowerLoss));
            EXPECT_FALSE(store->set_string("Name", "Ada"));
            if (freed) {
                vfs.fail_writes(0);
            } else {
                auto saved = store->save_unsaved();
                ASSERT_FALSE(saved);
                EXPECT_NE(saved.error().find("; 2 changes kept in memory are lost"), std::string::npos) << saved.error();
                EXPECT_EQ(store->get_int("coins"), 25) << "the store stays usable";
            }
        }
        vfs.set_default(false);
        if (freed) {
            EXPECT_EQ(errors(log), 1);
            EXPECT_NE(log.lines().back().text.find("can be written again; the 2 changes kept in memory are saved"),
                std::string::npos)
                << log.lines().back().text;
        } else {
            EXPECT_EQ(errors(log), 2) << "the loss is told once, not again by the destructor";
            EXPECT_NE(log.lines().back().text.find("cannot be written (database or disk is full); 2 changes kept in "
                                                   "memory are lost when the program ends"),
                std::string::npos)
                << log.lines().back().text;
        }
        auto opened = SqlitePrefStore::open(dir.file("prefs.sqlite"));
        ASSERT_TRUE(opened) << opened.error();
        auto& reopened = *opened;
        EXPECT_EQ(reopened->get_int("coins"), freed ? 25 : 10);
        EXPECT_EQ(reopened->get_string("Name"), freed ? "Ada" : "");
    }
}

// A link planted where the store lives, a device, a directory or a pipe: refused with the reason, the link's
// target neither made nor written, and no side file left behind.
TEST(SqlitePrefStoreDurability, OnlyARegularFileIsOpened)
{
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> make; // returns the path to open
        const char* reason;
    };
    const Case cases[] = {
        { "link to a new file", [](const TempDir& d) {
             fs::create_symlink(d.file("elsewhere.sqlite"), d.file("prefs.sqlite"));
             return d.file("prefs.sqlite"); }, "symbolic link" },
        { "link to a store", [](const TempDir& d) {
             { auto made = SqlitePrefStore::open(d.file("elsewhere.sqlite")); }
             fs::create_symlink(d.file("elsewhere.sqlite"), d.file("prefs.sqlite"));
             return d.file("prefs.sqlite"); }, "symbolic link" },
        { "a directory", [](const TempDir& d) { fs::create_directory(d.file("prefs.sqlite")); return d.file("prefs.sqlite"); },
            "directory" },
        { "a pipe", [](const TempDir& d) { ::mkfifo(d.file("prefs.sqlite").c_str(), 0600); return d.file("prefs.sqlite"); },
            "not a regular file" },
        { "a linked WAL", [](const TempDir& d) {
             fs::create_symlink(d.file("elsewhere"), d.file("prefs.sqlite-wal"));
             return d.file("prefs.sqlite"); }, "symbolic link" },
        { "a device", [](const TempDir&) { return std::string("/dev/null"); }, "not a regular file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto path = c.make(dir);
        auto before = fs::exists(dir.file("elsewhere.sqlite")) ? fs::file_size(dir.file("elsewhere.sqlite")) : 0;
        auto opened = SqlitePrefStore::open(path);
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error().find(c.reason), std::string::npos) << opened.error();
        for (const char* suffix : { "-wal", "-shm", "-journal" }) {
            if (std::string(c.name) != "a linked WAL" || std::string(suffix) != "-wal")
                EXPECT_FALSE(fs::exists(fs::symlink_status(path + suffix))) << path + suffix;
        }
        EXPECT_EQ(fs::exists(dir.file("elsewhere.sqlite")) ? fs::file_size(dir.file("elsewhere.sqlite")) : 0, before);
        EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
    }
}

}
}
