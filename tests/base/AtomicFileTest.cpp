#include <pitstop/base/AtomicFile.h>
#include <pitstop/base/ReadFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pitstop-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    int entries() const { return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    fs::path dir;
};

TEST_F(AtomicFile, ReplacesTheFileWholeWithTheModeAskedFor)
{
    auto file = dir / "doc.json";
    std::ofstream(file) << "old text, longer than the new one";
    ASSERT_TRUE(write_file_atomically(file, "new", { .mode = 0600 }));
    EXPECT_EQ(*read_file(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(), 1);
}

// The temporary cannot be made (a folder stands there) or the target cannot be replaced (it is a folder):
// the old file stays, nothing is left behind, and the error names the path.
TEST_F(AtomicFile, AFailureLeavesTheOldFileAndNoTemporary)
{
    auto file = dir / "doc.json";
    std::ofstream(file) << "old";
    fs::create_directories(dir / "blocker" / "inside");
    auto blocked = write_file_atomically(file, "new", { .temporary = dir / "blocker" });
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().find((dir / "blocker").string()), std::string::npos) << blocked.error();
    EXPECT_EQ(*read_file(file), "old");

    fs::create_directory(dir / "folder");
    auto replaced = write_file_atomically(dir / "folder", "new");
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().find("cannot replace"), std::string::npos) << replaced.error();
    EXPECT_EQ(entries(), 3); // doc.json, blocker, folder
}

}
}
