/*
 * Exercises preference storage through the PrefStore interface: typed reads and writes, ordered
 * batches and, for the SQLite store, what the file holds after a reopen, a killed process, damage
 * or a lock held elsewhere. AnyStore runs the shared behaviour twice, its bool parameter choosing
 * the store; the SqlitePrefStore tests work on files in a TempDir. The Log passed to
 * open_pref_store is the sign of trouble: empty after a good open, one Error line when the store
 * had to fall back to memory. Where file contents matter, the first store is closed before the
 * file is opened or read again.
 */
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated buffer
        // and not a literal; path then copies the finished name out of pattern.
        std::string pattern = (fs::temp_directory_path() / "pitstop-prefs-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(std::string_view name) const { return (path / name).string(); }
    fs::path path;
};

std::string read_all(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The behaviour every store shares, run on the in-memory one and on the SQLite one.
class AnyStore : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            store = open_pref_store(dir.file("prefs.sqlite"), log);
        else
            store = std::make_unique<MemoryPrefStore>();
        // Without this check a SQLite store that had fallen back to memory would pass the shared
        // tests without ever touching its file.
        ASSERT_TRUE(log.lines().empty());
    }
    // Members are destroyed in reverse order, so the store goes first, then the log it was opened
    // with, and the folder is removed last, after the database is closed.
    TempDir dir;
    Log log;
    std::unique_ptr<PrefStore> store;
};

TEST_P(AnyStore, KindsAndDefaults)
{
    EXPECT_EQ(store->get_int("missing"), 0);
    EXPECT_EQ(store->get_string("missing"), "");
    EXPECT_EQ(store->get_float("missing", 1.5f), 1.5f);
    EXPECT_FALSE(store->has_key("missing"));

    ASSERT_TRUE(store->set_int("Coins", -42));
    ASSERT_TRUE(store->set_float("Volume", 0.1f));
    // The explicit length of 3 keeps the embedded NUL; built from the bare literal, the string
    // would stop after "a" and the check would prove nothing.
    ASSERT_TRUE(store->set_string("Name", std::string("a\0b", 3)));
    EXPECT_EQ(store->get_int("Coins", 5), -42);
    EXPECT_EQ(store->get_float("Volume"), 0.1f);
    EXPECT_EQ(store->get_string("Name"), std::string("a\0b", 3));

    // A key holding another kind reads as missing for the kind asked.
    EXPECT_EQ(store->get_int("Volume", 9), 9);
    EXPECT_EQ(store->get_string("Coins", "d"), "d");
    EXPECT_FALSE(store->find_float("Name"));
    EXPECT_TRUE(store->has_key("Name"));

    // Writing a key replaces its kind as well as its value, so the old integer must not remain
    // readable beside the text.
    ASSERT_TRUE(store->set_string("Coins", "now text"));
    EXPECT_FALSE(store->find_int("Coins"));
    ASSERT_TRUE(store->delete_key("Coins"));
    EXPECT_FALSE(store->has_key("Coins"));
    EXPECT_TRUE(store->delete_key("Coins")); // deleting an absent key is no failure

    // Volume was written before Name, yet Name comes first: the expected order is by key, not by
    // time of writing.
    auto entries = store->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "Name");
    EXPECT_EQ(entries[1].key, "Volume");
}

TEST_P(AnyStore, BatchAppliesInOrder)
{
    (void)store->set_int("a", 1);
    // A nullopt value deletes the key. Taken in order, "a" goes from 1 to absent to "x", and "b"
    // from absent to 2 to 3; doing the deletion last or keeping the first write of "b" would fail
    // the reads below.
    std::vector<PrefWrite> batch = {
        { "a", std::nullopt }, { "b", PrefValue(2) }, { "b", PrefValue(3) }, { "a", PrefValue(std::string("x")) },
    };
    ASSERT_TRUE(store->write_batch(batch));
    EXPECT_EQ(store->get_string("a"), "x");
    EXPECT_EQ(store->get_int("b"), 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, AnyStore, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(SqlitePrefStore, ValuesSurviveReopeningExactly)
{
    TempDir dir;
    Log log;
    std::string file = dir.file("prefs.sqlite");
    {
        // This store is closed at the end of the block, so the values checked afterwards come from
        // the file and not from its own state.
        auto store = open_pref_store(file, log);
        (void)store->set_float("nan", std::nanf(""));
        (void)store->set_float("inf", -INFINITY);
        (void)store->set_float("tiny", 1.4e-45f);
        (void)store->set_int("min", INT32_MIN);
        (void)store->set_string("empty", "");
        (void)store->set_string("utf8", "caf\xC3\xA9");
    }
    auto store = open_pref_store(file, log);
    EXPECT_TRUE(log.lines().empty());
    // NaN compares unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(store->get_float("nan")));
    EXPECT_EQ(store->get_float("inf"), -INFINITY);
    // 1.4e-45f is the smallest positive float, a subnormal, so a conversion that rounds or flushes
    // it to zero would show.
    EXPECT_EQ(store->get_float("tiny"), 1.4e-45f);
    EXPECT_EQ(store->get_int("min"), INT32_MIN);
    // find_string tells a stored empty string from a missing key, which get_string with its
    // default of "" could not do.
    EXPECT_EQ(store->find_string("empty"), "");
    EXPECT_EQ(store->get_string("utf8"), "caf\xC3\xA9");

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A throwaway store is never synced, but what it wrote is in the file all the same.
TEST(SqlitePrefStore, WriteSurvivesKillRightAfterItReturns)
{
    for (auto durability : { Durability::PowerLoss, Durability::ProcessCrash }) {
        TempDir dir;
        std::string file = dir.file("prefs.sqlite");
        // The rounds share one file, so the second and third open what a killed process left
        // behind. The values change each time (Coins is 100, 101, 102), so a leftover from the
        // round before cannot pass.
        for (int round = 0; round < 3; ++round) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Log log;
                auto store = open_pref_store(file, log, durability);
                std::vector<PrefWrite> batch = { { "Coins", PrefValue(100 + round) }, { "Gun", PrefValue(round) } };
                // The child dies by SIGKILL straight after the writes, so no destructor or exit
                // handler gets to close the store. A failed write ends in SIGTERM instead, which
                // lets the parent tell the two apart from the signal alone.
                bool ok = store->set_int("Round", round) && store->write_batch(batch);
                ::kill(::getpid(), ok ? SIGKILL : SIGTERM);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the child's write failed";

            Log log;
            auto store = open_pref_store(file, log);
            EXPECT_TRUE(log.lines().empty());
            // The default is -1 because round 0 stores 0, which a missing key would otherwise read
            // as too.
            EXPECT_EQ(store->get_int("Round", -1), round);
            EXPECT_EQ(store->get_int("Coins"), 100 + round);
            EXPECT_EQ(store->get_int("Gun", -1), round);
        }
    }
}

TEST(SqlitePrefStore, DamagedFileIsReportedKeptAndTheGameGoesOnInMemory)
{
    TempDir dir;
    std::string good_then_broken = dir.file("broken.sqlite");
    {
        Log log;
        auto store = open_pref_store(good_then_broken, log);
        // 200 values of 100 bytes make over 20,000 bytes, so the table needs several pages and the
        // second one is in use.
        for (int i = 0; i < 200; ++i)
            (void)store->set_string("key" + std::to_string(i), std::string(100, 'v'));
    }
    {
        // Scribble over the second page (the table's b-tree) and keep the header.
        std::fstream f(good_then_broken, std::ios::in | std::ios::out | std::ios::binary);
        // Opening for reading as well as writing keeps the existing contents; only 300 bytes from
        // offset 4106 change.
        f.seekp(4096 + 10);
        f << std::string(300, '\x5A');
    }
    std::string garbage = dir.file("garbage.sqlite");
    std::ofstream(garbage, std::ios::binary) << "this is no database, but someone's notes\n" << std::string(5000, 'x');
    std::string foreign = dir.file("foreign.sqlite");
    {
        // A sound SQLite database with someone else's table: it too must be refused and left as it
        // is, not adopted by adding a table to it.
        sqlite3* db = nullptr;
        sqlite3_open(foreign.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE other (x); INSERT INTO other VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    for (const auto& file : { good_then_broken, garbage, foreign }) {
        std::string before = read_all(file);
        Log log;
        auto store = open_pref_store(file, log);
        ASSERT_TRUE(store);
        ASSERT_EQ(log.lines().size(), 1u) << file;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(file), std::string::npos);

        EXPECT_TRUE(store->set_int("Coins", 5));
        EXPECT_EQ(store->get_int("Coins"), 5);
        // Closing the store before the comparison brings in anything it might write on the way
        // out; the file must still match byte for byte.
        store.reset();
        EXPECT_EQ(read_all(file), before) << file;
    }
}

TEST(SqlitePrefStore, UnopenableFileFallsBackToMemory)
{
    TempDir dir;
    Log log;
    // SQLite creates a missing file but not a missing folder, so this open has to fail.
    auto store = open_pref_store(dir.file("no-such-folder/prefs.sqlite"), log);
    ASSERT_TRUE(store);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(store->set_int("a", 1));
    EXPECT_EQ(store->get_int("a"), 1);
}

TEST(SqlitePrefStore, FailedBatchChangesNothing)
{
    TempDir dir;
    Log log;
    std::string file = dir.file("prefs.sqlite");
    auto store = open_pref_store(file, log);
    (void)store->set_int("Coins", 1);

    // Another connection holds the write lock, so the batch cannot commit.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
    // statement and block nothing.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<PrefWrite> batch = { { "Coins", PrefValue(2) }, { "Gun", PrefValue(1) } };
    EXPECT_FALSE(store->write_batch(batch));
    EXPECT_FALSE(store->set_int("Coins", 3)); // a lone write is its own transaction
    EXPECT_FALSE(store->delete_key("Coins"));
    // Reading still works while the other connection holds the lock, and shows neither the batch's
    // 2 nor the lone write's 3.
    EXPECT_EQ(store->get_int("Coins"), 1);
    EXPECT_FALSE(store->has_key("Gun"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The same batch goes through once the lock is gone, so the failure left the store usable;
    // reopening then shows that both values reached the file.
    EXPECT_TRUE(store->write_batch(batch));
    store.reset();
    auto reopened = open_pref_store(file, log);
    EXPECT_EQ(reopened->get_int("Coins"), 2);
    EXPECT_EQ(reopened->get_int("Gun"), 1);
}

}
}
