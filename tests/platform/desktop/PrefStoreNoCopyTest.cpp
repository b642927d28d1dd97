// The forms that move a text into a store and lend it back out, on the in-memory and the SQLite store.

#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "pitstop-nocopy-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    std::string file() const { return (path / "prefs.sqlite").string(); }
    fs::path path;
};

// Runs the same test on both stores: true opens the SQLite one in a temporary folder, false the
// in-memory one. The store is declared last and so destroyed first, while the log it was opened
// with and the folder holding its file still exist.
class NoCopyStore : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            store = open_pref_store(folder.file(), log);
        else
            store = std::make_unique<MemoryPrefStore>();
    }
    Folder folder;
    Log log;
    std::unique_ptr<PrefStore> store;
};

TEST_P(NoCopyStore, MovedTextIsStoredAndLentBack)
{
    std::string big(100'000, 'q');
    // A copy is moved in, so that big keeps its text for the comparisons below.
    ASSERT_TRUE(store->set_string("Big", std::string(big)));
    ASSERT_TRUE(store->set_int("Coins", 3));
    const std::string* lent = store->peek_string("Big");
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(*lent, big);
    EXPECT_EQ(store->get_string("Big"), big);
    // Coins holds an int: peek_string() returns null for it, as for an absent key, and does not
    // convert. Callers must check the pointer before using it.
    EXPECT_EQ(store->peek_string("Coins"), nullptr); // another kind
    EXPECT_EQ(store->peek_string("Absent"), nullptr);

    // A moved batch applies in order, like any batch.
    std::vector<PrefWrite> batch = { { "Big", PrefValue(std::string("x")) }, { "Coins", std::nullopt },
        { "Coins", PrefValue(std::string("now text")) } };
    // Order matters for Coins, which is first removed by the empty value and then written as text.
    // Applied the other way round, the key would be gone; here it ends as "now text", its int
    // replaced.
    ASSERT_TRUE(store->take_batch(batch));
    EXPECT_EQ(*store->peek_string("Big"), "x");
    EXPECT_EQ(store->get_string("Coins"), "now text");
}

INSTANTIATE_TEST_SUITE_P(Stores, NoCopyStore, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(SqlitePrefStoreNoCopy, MovedTextSurvivesReopeningAndAFailedBatchCanBeRetried)
{
    Folder folder;
    Log log;
    auto store = open_pref_store(folder.file(), log);
    ASSERT_TRUE(store->set_string("Name", "old"));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once on a second connection, so the store can
    // still read its data but its next write is refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<PrefWrite> batch = { { "Name", PrefValue(std::string(5000, 'n')) } };
    EXPECT_FALSE(store->take_batch(batch));
    // The batch refused because of the lock does not show in reads either: the old text stays
    // visible.
    EXPECT_EQ(*store->peek_string("Name"), "old");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Nothing was taken from the refused batch, so the same one goes through now.
    ASSERT_TRUE(store->take_batch(batch));
    // Closes the store first, so the text checked next comes from the file and not from this
    // object's memory.
    store.reset();
    auto reopened = open_pref_store(folder.file(), log);
    EXPECT_EQ(reopened->get_string("Name"), std::string(5000, 'n'));
    // Both opens, the refused batch and its retry log nothing: a write refused by another
    // connection's lock is reported through the result alone.
    EXPECT_TRUE(log.lines().empty());
}

// A store built on the in-memory one that refuses writes keeps refusing the moved ones.
TEST(MemoryPrefStoreNoCopy, ADerivedStoreKeepsItsSayOverMovedWrites)
{
    // Only write_batch() is overridden, so the moving forms must pass through it. If they put the
    // text straight into the base store, the refusal would be bypassed and has_key() below would
    // find the name.
    struct Refusing : MemoryPrefStore {
        Result<void> write_batch(std::span<const PrefWrite>, Durability) override { return Error { "disk full" }; }
    } store;
    EXPECT_FALSE(store.set_string("Name", std::string("moved")));
    std::vector<PrefWrite> batch = { { "Name", PrefValue(std::string("taken")) } };
    EXPECT_FALSE(store.take_batch(batch));
    EXPECT_FALSE(store.has_key("Name"));
}

}
}
