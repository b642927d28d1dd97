// An output file the user named: an input is refused without a byte of it changed, a journal goes on after
// its former lines, and a failed write stays failed with the option, the path and the reason.

#include <pitstop/base/OutputFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the comparison sees the exact bytes on disk. A file that cannot be
// opened gives an empty string.
std::string bytes_of(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class OutputFileTest : public testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("outputfile-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(OutputFileTest, AnInputIsRefusedWhateverItsNameAndKeptWhole)
{
    std::ofstream(dir / "in.scn") << "frames 2\n";
    fs::create_directories(dir / "sub");
    const fs::path inputs[] = { dir / "in.scn" };
    // The second spelling reaches the same file through "sub/..", so comparing path strings would
    // miss it. The sub folder has to exist for that path to resolve.
    for (auto name : { dir / "in.scn", dir / "sub/../in.scn" }) {
        auto file = OutputFile::open("--trace", name, inputs);
        ASSERT_FALSE(file);
        // The message gives the output as the user spelled it and the input as it was listed.
        EXPECT_EQ(file.error(), "--trace " + name.string() + ": is also an input (" + inputs[0].string()
                + "); it would be overwritten");
    }
    EXPECT_EQ(bytes_of(dir / "in.scn"), "frames 2\n");
}

TEST_F(OutputFileTest, ReplaceEmptiesAndAppendGoesOn)
{
    std::ofstream(dir / "out") << "former\n";
    {
        auto file = OutputFile::open("--journal", dir / "out", {}, OutputFile::Mode::Append);
        ASSERT_TRUE(file) << file.error();
        ASSERT_TRUE(file->write("next\n"));
        ASSERT_TRUE(file->close());
    }
    EXPECT_EQ(bytes_of(dir / "out"), "former\nnext\n");
    // No mode is given here, and the default replaces: both former lines must be gone afterwards.
    auto file = OutputFile::open("--trace", dir / "out");
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->write("new\n"));
    ASSERT_TRUE(file->close());
    EXPECT_EQ(bytes_of(dir / "out"), "new\n");
}

TEST_F(OutputFileTest, AFailedWriteStaysFailed)
{
    // On Linux /dev/full opens normally and fails each write with "no space left", so the error
    // arises in write and not in open.
    auto file = OutputFile::open("--trace", "/dev/full");
    ASSERT_TRUE(file) << file.error();
    auto written = file->write("x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "--trace /dev/full: cannot be written: No space left on device");
    // Closing after a failed write must fail too, and the first reason stays readable through
    // failure().
    EXPECT_FALSE(file->close());
    EXPECT_EQ(file->failure(), written.error());
}

}
}
