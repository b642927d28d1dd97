/*
 * Drives run_prefs_command in this process against a MemoryPrefStore, with no file and no shell. A
 * helper passes one word list in and hands back the status with both streams as text, so a test
 * can compare what was printed and then ask the store itself what was kept. The statuses checked
 * are 0 for done, 1 for a key that is absent, 2 for a malformed command, and none for words that
 * belong to another command.
 */
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/cli/PrefsCommand.h>

#include <gtest/gtest.h>

#include <sstream>

namespace pitstop {
namespace {

struct Run {
    std::optional<int> status; // none: not a word of these commands
    std::string out;
    std::string err;
};

Run prefs(PrefStore& store, std::vector<std::string> args)
{
    std::ostringstream out, err;
    auto status = run_prefs_command(store, args, out, err);
    return { status, out.str(), err.str() };
}

TEST(PrefsCommand, SetGetDumpDelete)
{
    MemoryPrefStore store;
    EXPECT_EQ(prefs(store, { "set", "Coins", "int", "-5" }).status, 0);
    EXPECT_EQ(prefs(store, { "set", "Sound", "int", "true" }).status, 0);
    EXPECT_EQ(prefs(store, { "set", "Volume", "float", "0.1" }).status, 0);
    EXPECT_EQ(prefs(store, { "set", "Whole", "float", "10" }).status, 0);
    EXPECT_EQ(prefs(store, { "set", "Name", "string", "--help me" }).status, 0);
    EXPECT_EQ(prefs(store, { "set", "Empty", "string", "" }).status, 0);
    EXPECT_EQ(prefs(store, { "set", "Odd", "float", "NaN" }).status, 0);

    EXPECT_EQ(store.get_int("Coins"), -5);
    // "true" was given with the kind int, and is kept as the number 1.
    EXPECT_EQ(store.get_int("Sound"), 1);
    EXPECT_EQ(prefs(store, { "get", "Volume" }).out, "0.1\n");
    EXPECT_EQ(prefs(store, { "get", "Name" }).out, "--help me\n");
    EXPECT_EQ(prefs(store, { "get", "Odd" }).out, "NaN\n");
    // Odd goes before the dump, which then lists the six keys left.
    ASSERT_TRUE(store.delete_key("Odd"));

    // Status 1 with no output tells an absent key from an empty string.
    auto missing = prefs(store, { "get", "Nope" });
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");

    // Keys come out sorted, not in the order they were set. An empty string leaves its line ending
    // in a space, and the float 10 prints without a decimal point.
    EXPECT_EQ(prefs(store, { "dump" }).out,
        "Coins int -5\nEmpty string \nName string --help me\nSound int 1\nVolume float 0.1\nWhole float 10\n");

    EXPECT_EQ(prefs(store, { "delete", "Coins" }).status, 0);
    EXPECT_FALSE(store.has_key("Coins"));
}

TEST(PrefsCommand, MalformedCommandsChangeNothing)
{
    MemoryPrefStore store;
    (void)store.set_int("Coins", 3);
    // Besides wrong words and counts, these hold numbers out of range: 99999999999 does not fit a
    // 32-bit int, and 1e39 is above the largest float, about 3.4e38.
    const std::vector<std::string> bad[] = {
        { "set", "Coins", "int", "2.5" },
        { "set", "Coins", "int", "99999999999" },
        { "set", "Coins", "int", "" },
        { "set", "Coins", "int", " 4" },
        { "set", "Coins", "float", "abc" },
        { "set", "Coins", "float", "nan" }, // NaN is written as it prints
        { "set", "Coins", "float", "1e39" },
        { "set", "Coins", "bool", "1" },
        { "set", "Coins", "int" },
        { "set", "Coins", "int", "1", "extra" },
        { "get" },
        { "delete" },
        { "dump", "extra" },
    };
    for (const auto& args : bad) {
        auto run = prefs(store, args);
        EXPECT_EQ(run.status, 2) << args[0] << " " << args.size();
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(store.get_int("Coins"), 3);
    // An unknown word gives no status rather than 2, so a caller can tell it from a malformed
    // prefs command.
    EXPECT_EQ(prefs(store, { "run", "x.scn" }).status, std::nullopt);
    EXPECT_EQ(prefs(store, {}).status, std::nullopt);
}

}
}
