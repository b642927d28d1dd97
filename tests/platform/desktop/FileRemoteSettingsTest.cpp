/*
 * Checks how FileRemoteSettings loads a JSON object from a file and answers typed lookups from it.
 * Each getter takes a fallback, which comes back when the loaded document has no fitting value, so
 * the tests pass fallbacks that differ from the stored values.
 */
#include <pitstop/platform/desktop/FileRemoteSettings.h>

#include "tests/base/JsonFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pitstop {
namespace {

TEST(RemoteSettings, FileHoldsIntsAndTruthValues)
{
    auto file = (std::filesystem::temp_directory_path() / ("pitstop-remote-" + std::to_string(::getpid()) + ".json")).string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before load() reads it.
    std::ofstream(file) << R"({"AdPriority0": 2, "CB_promotion": true, "frac": 1.5, "text": "3", "big": 4294967296})";
    FileRemoteSettings remote(file);
    ASSERT_TRUE(remote.load().ok());
    EXPECT_EQ(remote.get_int("AdPriority0", -1), 2);
    EXPECT_TRUE(remote.get_bool("CB_promotion", false));
    EXPECT_EQ(remote.get_int("frac", -1), -1);
    EXPECT_EQ(remote.get_int("text", -1), -1);
    // 4294967296 is 2 to the power 32, too large for a 32-bit int: it gives the fallback rather
    // than wrapping round to 0.
    EXPECT_EQ(remote.get_int("big", -1), -1);

    std::ofstream(file) << "[1, 2]";
    auto refused = remote.load();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), file + " is not a JSON object");
    // The failed load also dropped the earlier values: this key gave 2 before and now gives the
    // fallback.
    EXPECT_EQ(remote.get_int("AdPriority0", -1), -1);
    std::filesystem::remove(file);
}

TEST(RemoteSettings, MissingFileLoadsNothingAndSaysSo)
{
    FileRemoteSettings remote("/nonexistent/remote.json");
    auto loaded = remote.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "/nonexistent/remote.json: cannot be read: No such file or directory");
}

// The remote-settings file is an outside document: only a whole, valid JSON object loads.
TEST(FileRemoteSettings, JsonFixturesHaveTheirVerdicts)
{
    for (const auto& f : test::json_fixtures()) {
        FileRemoteSettings remote(test::json_fixture_path(f));
        auto loaded = remote.load();
        EXPECT_EQ(loaded.ok(), f.valid) << f.file << ": " << (loaded ? "" : loaded.error());
    }
}

}
}
