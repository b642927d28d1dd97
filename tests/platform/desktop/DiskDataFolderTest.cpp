/*
 * Runs DiskDataFolder on real files: whole-file writes and replacements, reads, removal, the
 * number of syncs and the names it refuses. Each test opens its data folder one level below a
 * fresh temporary root, so a name that climbs out of the folder would land in the root, where the
 * test can look for it. The root and all it holds are deleted when the test ends. Directory
 * listings after the writes check that neither a successful nor a failed one leaves an extra file.
 */
#include <pitstop/platform/desktop/DiskDataFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

class DiskDataFolderTest : public testing::Test {
protected:
    DiskDataFolderTest()
    {
        // mkdtemp() overwrites the six X characters in place with a unique ending, so it needs a
        // writable string of its own.
        std::string pattern = (fs::temp_directory_path() / "pitstop-files-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~DiskDataFolderTest() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(DiskDataFolderTest, WritesReadsAndRemovesWholeFiles)
{
    DiskDataFolder files((root / "data").string()); // made when missing
    EXPECT_EQ(files.path(), (root / "data").string());
    EXPECT_FALSE(files.exists("a.json"));
    EXPECT_FALSE(files.read_text("a.json"));

    ASSERT_TRUE(files.write_text("a.json", "first"));
    ASSERT_TRUE(files.write_text("a.json", "second, longer")); // replaces
    EXPECT_EQ(files.read_text("a.json"), "second, longer");
    std::vector<std::uint8_t> bytes = { 0, 255, 10, 0 };
    ASSERT_TRUE(files.write_bytes("icon.png", bytes));
    // The file was written by its bare name and is read by its full path: both forms reach the
    // same file. The explicit length of 4 keeps the zero bytes in the expected text.
    EXPECT_EQ(files.read_text(files.path() + "/icon.png"), std::string("\0\xFF\n\0", 4));
    ASSERT_TRUE(files.write_text("empty", ""));
    // An empty file reads as an empty text, which differs from the failed read of a missing file
    // above.
    EXPECT_EQ(files.read_text("empty"), "");

    // Only the files themselves are left behind: no temporaries.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(files.path()))
        ++count;
    // The three are a.json, icon.png and empty; writing a.json twice still leaves one entry.
    EXPECT_EQ(count, 3);

    EXPECT_TRUE(files.remove("a.json"));
    EXPECT_FALSE(files.exists("a.json"));
    EXPECT_FALSE(files.remove("a.json"));
}

TEST_F(DiskDataFolderTest, AThrowawayFolderWritesTheSameAndNeverSyncs)
{
    DiskDataFolder durable((root / "kept").string());
    DiskDataFolder throwaway((root / "gone").string(), DiskDataFolder::Durability::Throwaway);
    ASSERT_TRUE(durable.write_text("a.json", "{}"));
    ASSERT_TRUE(throwaway.write_text("a.json", "{}"));
    // Writing the same name again puts the replacement of an existing file under the zero-sync
    // check too, not just the creation of a new one.
    ASSERT_TRUE(throwaway.write_text("a.json", "[]"));
    EXPECT_EQ(durable.syncs(), 2u); // the file and the folder's entry
    EXPECT_EQ(throwaway.syncs(), 0u);
    EXPECT_EQ(throwaway.read_text("a.json"), "[]");
}

TEST_F(DiskDataFolderTest, RefusesNamesOutsideTheFolder)
{
    DiskDataFolder files((root / "data").string());
    ASSERT_TRUE(files.write_text("kept", "x"));
    fs::create_directory(root / "data" / "sub");
    // The list covers an empty name, the folder itself, its parent, subfolders, absolute paths
    // outside and full paths that start with the folder but lead out of it. The last name holds a
    // zero byte, at which a C file call would stop and act on "ke" instead.
    const std::string refused[] = {
        "", ".", "..", "../escape", "sub/file", "/etc/passwd", (root / "escape").string(),
        files.path() + "/../escape", files.path() + "/sub/file", files.path(), std::string("ke\0pt", 5),
    };
    for (const auto& name : refused) {
        EXPECT_FALSE(files.write_text(name, "y")) << name;
        EXPECT_FALSE(files.exists(name)) << name;
        EXPECT_FALSE(files.read_text(name)) << name;
        EXPECT_FALSE(files.remove(name)) << name;
    }
    // From root/data, "../escape" resolves to this path, so a write that got out would show here.
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_FALSE(fs::exists(root / "data" / "sub" / "file"));
    // A full path inside the folder, even spelled loosely, is the same file.
    EXPECT_EQ(files.read_text(files.path() + "/./kept"), "x");
    // What counts is where the path ends up: passing through "sub" and back is accepted, while
    // "sub/file" above is refused because it stays in the subfolder.
    EXPECT_EQ(files.read_text(files.path() + "/sub/../kept"), "x");
}

TEST_F(DiskDataFolderTest, FailedWriteKeepsTheOldFile)
{
    DiskDataFolder files((root / "data").string());
    ASSERT_TRUE(files.write_text("doc", "old"));
    // A directory under the target name is an obstacle that makes the write fail even for root,
    // which a file mode would not.
    fs::create_directory(root / "data" / "dir");
    EXPECT_FALSE(files.write_text("dir", "cannot replace a folder"));
    EXPECT_EQ(files.read_text("doc"), "old");
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(files.path()))
        ++count;
    // Only doc and dir: a temporary left by the failed write would make it three.
    EXPECT_EQ(count, 2);
}

}
}
