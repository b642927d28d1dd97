// `pitstop prefs` against real store files: what only reads never creates or changes a file, and a write the
// store refuses says why, for every kind of word.

#include <pitstop/cli/PrefsStoreCommand.h>
#include <pitstop/cli/TypedPrefsCommand.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

class PrefsStore : public testing::Test {
protected:
    // The process id and the test's name keep each test on its own folder, even when several test
    // processes run at once.
    fs::path dir = fs::temp_directory_path()
        / ("pitstop-prefs-" + std::to_string(::getpid()) + "-"
            + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path store = dir / "prefs.sqlite";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override
    {
        // One test takes write permission off the store, and another never creates it. The
        // error_code overload keeps the missing file from throwing here.
        std::error_code ec;
        fs::permissions(store, fs::perms::owner_all, ec);
        fs::remove_all(dir);
    }
    Outcome prefs(std::vector<std::string> words)
    {
        // The store option has to come before the word, since whatever follows the word is taken
        // as a value. Each call names the file again, so nothing passes between two calls except
        // through the file.
        std::vector<std::string> args { "--store", store.string() };
        args.insert(args.end(), words.begin(), words.end());
        std::ostringstream out, err;
        int status = run_prefs_store_command(args, out, err);
        return { status, out.str(), err.str() };
    }
    std::string bytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A directory iterator gives no fixed order, so the names are sorted to let two listings be
    // compared with ==. Listing the whole folder also shows a side file that a read might leave
    // next to the store.
    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Shared by the two tests below, one without a store file and one with it. Sound is set in
// neither, so get-bool also covers a key that is absent from an existing store.
const std::vector<std::vector<std::string>> reading_words = {
    { "get", "coins" }, { "dump" }, { "dump-json" }, { "get-int-array", "Items" }, { "get-bool", "Sound" },
    { "type", "Items" },
};

TEST_F(PrefsStore, ReadingAMissingStoreCreatesNothing)
{
    for (const auto& words : reading_words) {
        auto r = prefs(words);
        EXPECT_EQ(r.status, 2) << words[0];
        EXPECT_NE(r.err.find(store.string()), std::string::npos) << r.err;
        // Checked inside the loop, so a file created by one word is reported under that word.
        EXPECT_TRUE(files().empty()) << words[0];
    }
}

TEST_F(PrefsStore, ReadingLeavesTheFileAsItWas)
{
    ASSERT_EQ(prefs({ "set", "coins", "int", "40" }).status, 0);
    ASSERT_EQ(prefs({ "set-int-array", "Items", "0", "-3" }).status, 0);
    // Taken after both writes, so the comparisons in the loop cover the reads alone.
    const auto before = bytes(store);
    const auto listed = files();
    for (const auto& words : reading_words) {
        auto r = prefs(words);
        // Only 2 is ruled out, not every status but 0, because Sound was never set and its read
        // need not succeed.
        EXPECT_NE(r.status, 2) << words[0] << ": " << r.err;
        EXPECT_EQ(bytes(store), before) << words[0];
        EXPECT_EQ(files(), listed) << words[0];
    }
    EXPECT_EQ(prefs({ "get", "coins" }).out, "40\n");
    EXPECT_EQ(prefs({ "get-int-array", "Items" }).out, "0\n-3\n");
}

TEST_F(PrefsStore, ReadsAStoreTheUserMayNotWrite)
{
    ASSERT_EQ(prefs({ "set", "coins", "int", "7" }).status, 0);
    fs::permissions(store, fs::perms::owner_read);
    // Root passes permission checks whatever the mode says, so the refused write below could not
    // be shown there and the test is skipped.
    if (::access(store.c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user writes files whatever their mode";
    EXPECT_EQ(prefs({ "dump" }).out, "coins int 7\n");
    EXPECT_EQ(prefs({ "get", "coins" }).out, "7\n");
    // A file without write permission ends in 2, while the locked store further down ends in 1.
    auto write = prefs({ "set", "coins", "int", "8" });
    EXPECT_EQ(write.status, 2) << write.err;
}

// After the word, "--help", "-5" and "" are values, not options.
TEST_F(PrefsStore, EveryArgumentAfterTheWordIsAValue)
{
    ASSERT_EQ(prefs({ "set", "Name", "string", "--help" }).status, 0);
    ASSERT_EQ(prefs({ "set", "Empty", "string", "" }).status, 0);
    ASSERT_EQ(prefs({ "set-string-array", "Words", "", "-x", "--store" }).status, 0);
    ASSERT_EQ(prefs({ "set-long", "Debt", "-5" }).status, 0);
    EXPECT_EQ(prefs({ "get", "Name" }).out, "--help\n");
    EXPECT_EQ(prefs({ "get", "Empty" }).out, "\n");
    // Three elements print as three lines, the empty first one as a bare newline. "--store" comes
    // back as an element, although the same text before the word is an option.
    EXPECT_EQ(prefs({ "get-string-array", "Words" }).out, "\n-x\n--store\n");
    EXPECT_EQ(prefs({ "get-long", "Debt" }).out, "-5\n");
}

// Another process holding the file's write lock makes every write fail after the busy wait.
TEST_F(PrefsStore, ARefusedWriteSaysWhyForEveryKindOfWord)
{
    ASSERT_EQ(prefs({ "set", "coins", "int", "1" }).status, 0);
    sqlite3* other = nullptr;
    // The holder is a second connection in this process. BEGIN EXCLUSIVE takes the lock at once,
    // where a plain BEGIN would wait for the first statement that needs it.
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::vector<std::vector<std::string>> writes = {
        { "set", "coins", "int", "2" }, { "delete", "coins" }, { "set-bool", "Sound", "true" },
        { "set-long", "Best", "-9000000000" }, { "set-vector3", "Spawn", "1", "-2", "0.5" },
        { "set-int-array", "Items", "3", "-1" }, { "set-string-array", "Names", "", "a" },
    };
    for (const auto& words : writes) {
        auto r = prefs(words);
        EXPECT_EQ(r.status, 1) << words[0];
        EXPECT_NE(r.err.find("the store refused the write: database is locked"), std::string::npos)
            << words[0] << ": " << r.err;
    }
    // Nothing was written under the lock, so the rollback only frees it. The read that follows
    // finds 1, which shows that neither the set to 2 nor the delete of coins went through.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(prefs({ "get", "coins" }).out, "1\n");
}

// Refuses each batch with a fixed reason and inherits the rest from MemoryPrefStore, so a failed
// write can be tested without a file or a lock.
class RefusingStore : public MemoryPrefStore {
public:
    Result<void> write_batch(std::span<const PrefWrite>, Durability) override { return Error { "disk full" }; }
};

TEST(TypedPrefsRefusal, NamesTheStoresReasonAndNotARejectedValue)
{
    RefusingStore store;
    std::ostringstream out, err;
    // Four well-formed numbers, so the command has no value to reject and the failure comes from
    // the store. The exact comparison below would also catch a second message about the value.
    const std::vector<std::string> args { "set-color", "Body", "1", "0", "0", "1" };
    EXPECT_EQ(run_typed_prefs_command(store, args, out, err), 1);
    EXPECT_EQ(err.str(), "prefs: the store refused the write: disk full\n");
}

}
}
