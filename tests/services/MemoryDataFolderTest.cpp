/*
 * Checks that a file is reachable by plain name or full path, and that names leading elsewhere
 * fail on write, lookup and read alike.
 */
#include <pitstop/services/MemoryDataFolder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pitstop {
namespace {

TEST(MemoryDataFolder, PlainNamesAndFullPathsReachTheSameFile)
{
    MemoryDataFolder files;
    ASSERT_TRUE(files.write_text("promo.json", "{}"));
    EXPECT_EQ(files.read_text(files.path() + "/promo.json"), "{}");
    EXPECT_TRUE(files.exists("promo.json"));
    ASSERT_TRUE(files.remove(files.path() + "/promo.json"));
    EXPECT_FALSE(files.exists("promo.json"));
    EXPECT_FALSE(files.remove("promo.json"));
}

TEST(MemoryDataFolder, NamesOutsideTheFolderAreRefused)
{
    MemoryDataFolder files;
    // The explicit length 3 keeps the zero byte; without it the string would end there and test
    // the ordinary name "a".
    for (std::string name : std::vector<std::string> { "", ".", "..", "sub/file", "/elsewhere/file", std::string("a\0b", 3) }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.write_text(name, "x"));
        EXPECT_FALSE(files.exists(name));
        EXPECT_FALSE(files.read_text(name));
    }
}

}
}
