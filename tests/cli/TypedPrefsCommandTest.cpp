/*
 * Runs run_typed_prefs_command on an in-memory store and checks its exit status and the exact text
 * of both streams. Status 0 means done, 1 a value that could not be read or stored, 2 wrong
 * arguments, and no status a first word that the command does not handle. The cases cover setting
 * and printing each kind, the stored text, refused values and usage errors.
 */
#include <pitstop/cli/TypedPrefsCommand.h>

#include <pitstop/services/MemoryPrefStore.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace pitstop;

namespace {

struct Result {
    std::optional<int> status; // none: not a word of these commands
    std::string out, err;
};

// Fresh streams for each call, so out and err hold that call's text alone.
Result run(PrefStore& store, std::vector<std::string> args)
{
    std::ostringstream out, err;
    auto status = run_typed_prefs_command(store, args, out, err);
    return { status, out.str(), err.str() };
}

}

TEST(TypedPrefsCommand, EachKindSetsThenPrintsOneElementPerLine)
{
    struct Case {
        std::vector<std::string> set;
        const char* get;
        const char* printed;
    };
    // The set words after the key are flat, and the getter groups them by element: 1 2 3 4 in a
    // vector2 array prints as 1 2 and 3 4 on two lines. An empty array prints nothing and still
    // gives 0, while an empty string element prints an empty line.
    const std::vector<Case> cases {
        { { "set-bool", "k", "true" }, "get-bool", "true\n" },
        { { "set-long", "k", "-9000000000" }, "get-long", "-9000000000\n" },
        { { "set-vector2", "k", "1", "-0.5" }, "get-vector2", "1 -0.5\n" },
        { { "set-vector3", "k", "1", "2", "3" }, "get-vector3", "1 2 3\n" },
        { { "set-quaternion", "k", "0", "0", "0", "1" }, "get-quaternion", "0 0 0 1\n" },
        { { "set-color", "k", "1", "0.5", "0.25", "1" }, "get-color", "1 0.5 0.25 1\n" },
        { { "set-int-array", "k", "0", "-3", "2147483647" }, "get-int-array", "0\n-3\n2147483647\n" },
        { { "set-int-array", "k" }, "get-int-array", "" },
        { { "set-float-array", "k", "0.1", "-2", "NaN", "-Infinity" }, "get-float-array", "0.1\n-2\nNaN\n-Infinity\n" },
        { { "set-bool-array", "k", "true", "false" }, "get-bool-array", "true\nfalse\n" },
        { { "set-string-array", "k", "a b", "", "x|y" }, "get-string-array", "a b\n\nx|y\n" },
        { { "set-vector2-array", "k", "1", "2", "3", "4" }, "get-vector2-array", "1 2\n3 4\n" },
        { { "set-vector3-array", "k", "1", "2", "3" }, "get-vector3-array", "1 2 3\n" },
        { { "set-quaternion-array", "k", "1", "2", "3", "4" }, "get-quaternion-array", "1 2 3 4\n" },
        { { "set-color-array", "k", "1", "1", "1", "0", "0", "0", "0", "1" }, "get-color-array", "1 1 1 0\n0 0 0 1\n" },
    };
    for (const auto& tc : cases) {
        // A new store per case lets each one use the key k without reading an earlier value.
        MemoryPrefStore store;
        auto set = run(store, tc.set);
        EXPECT_EQ(set.status, 0) << tc.set[0] << ": " << set.err;
        auto get = run(store, { tc.get, "k" });
        EXPECT_EQ(get.status, 0) << tc.get;
        EXPECT_EQ(get.out, tc.printed) << tc.get;
        EXPECT_EQ(get.err, "") << tc.get;
    }
}

TEST(TypedPrefsCommand, WritesTheGameStoredForm)
{
    MemoryPrefStore store;
    EXPECT_EQ(run(store, { "set-int-array", "PurchasedItem", "0", "1" }).status, 0);
    // The stored form is text: 12 Base64 characters hold nine bytes, a tag byte and two four-byte
    // ints.
    EXPECT_EQ(store.get_string("PurchasedItem"), "AQAAAAABAAAA");
    auto type = run(store, { "type", "PurchasedItem" });
    EXPECT_EQ(type.status, 0);
    EXPECT_EQ(type.out, "PurchasedItem is a Int32 array\n");
}

TEST(TypedPrefsCommand, RejectedValuePrintsTheLogLineAndNoElement)
{
    MemoryPrefStore store;
    (void)store.set_string("k", "AAAAgD8=");
    // The text holds a float array, so it is intact but of another kind. The log line goes to err
    // and out stays empty.
    auto get = run(store, { "get-int-array", "k" });
    EXPECT_EQ(get.status, 1);
    EXPECT_EQ(get.out, "");
    EXPECT_EQ(get.err, "k is not a Int32 array\n");

    // One character over the limit of 255. The failed set must leave the earlier value in place.
    auto set = run(store, { "set-string-array", "k", std::string(256, 'x') });
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.err, "Strings cannot be longer than 255 characters when setting k\n");
    EXPECT_EQ(store.get_string("k"), "AAAAgD8=");
}

TEST(TypedPrefsCommand, BadArgumentsGiveUsageAndTouchNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string reason; // the line before the usage line; empty when the count of words is wrong
    };
    const std::vector<Case> bad {
        { { "set-bool", "k", "yes" }, "\"yes\" is not true or false" },
        { { "set-bool", "k" }, "" },
        { { "set-long", "k", "1.5" }, "\"1.5\" is not a whole number" },
        { { "set-long", "k", "9223372036854775808" }, "\"9223372036854775808\" is out of range: the most allowed is 9223372036854775807" },
        { { "set-vector2", "k", "1" }, "" },
        { { "set-vector2", "k", "1", "nan" }, "\"nan\" is not a number" },
        { { "set-color", "k", "1", "2", "3", "x" }, "\"x\" is not a number" },
        { { "set-float-array", "k", "1e39" }, "\"1e39\" is too large for a float (at most 3.4028235e+38)" },
        { { "set-int-array", "k", "1", "99999999999" }, "\"99999999999\" is out of range: allowed are -2147483648 to 2147483647" },
        { { "set-vector3-array", "k", "1", "2" }, "" },
        { { "get-int-array", "k", "extra" }, "" },
        { { "get-bool" }, "" },
    };
    for (const auto& c : bad) {
        MemoryPrefStore store;
        auto r = run(store, c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        auto usage = r.err.find("usage: " + c.args[0] + " ");
        ASSERT_NE(usage, std::string::npos) << r.err;
        // Comparing everything before the usage line as a whole also catches extra output, not
        // just a missing reason.
        EXPECT_EQ(r.err.substr(0, usage), c.reason.empty() ? "" : c.reason + "\n") << r.err;
        EXPECT_TRUE(store.entries().empty()) << c.args[0];
    }
    MemoryPrefStore store;
    // Neither is a word of these commands. The empty status, unlike 2, lets a caller tell an
    // unknown word from wrong arguments.
    EXPECT_EQ(run(store, { "set" }).status, std::nullopt);
    EXPECT_EQ(run(store, { "--store" }).status, std::nullopt);
}
