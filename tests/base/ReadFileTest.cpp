// The one file reader: what is not a regular file is refused with the path and the reason, and a size limit
// is checked before anything is read.

#include <pitstop/base/ReadFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

class ReadFile : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("readfile-" + std::to_string(::getpid()) + "-"
            + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ReadFile, RefusesWhatIsNotARegularFile)
{
    auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto big = dir / "big.scn";
    std::ofstream(big).close();
    fs::resize_file(big, max_text_file_bytes + 1); // sparse: nothing is written
    auto exact = dir / "exact.scn";
    std::ofstream(exact).close();
    fs::resize_file(exact, 1024);

    struct Case {
        fs::path path;
        std::string error; // empty: read
    };
    const Case cases[] = {
        { dir, dir.string() + ": is a directory, not a file" },
        { fifo, fifo.string() + ": is a pipe, not a regular file" },
        { "/dev/zero", "/dev/zero: is a device, not a regular file" },
        { dir / "missing", (dir / "missing").string() + ": cannot be read: No such file or directory" },
        { big, big.string() + ": 16777217 bytes, more than the 16 MiB a file may hold here" },
        { exact, "" },
    };
    for (const auto& c : cases) {
        auto bytes = read_file(c.path, max_text_file_bytes);
        if (c.error.empty()) {
            ASSERT_TRUE(bytes) << bytes.error();
            EXPECT_EQ(bytes->size(), 1024u);
        } else {
            ASSERT_FALSE(bytes) << c.path;
            EXPECT_EQ(bytes.error(), c.error);
        }
    }
    // The default limit is larger; the old helper refuses a folder as well.
    EXPECT_TRUE(read_file(big));
    EXPECT_FALSE(read_whole_file(dir));
}

// No read is without a limit: a file past the default one is refused by its size before a byte is read, so
// twenty gigabytes cost no memory and no time.
TEST_F(ReadFile, EveryReadHasALimit)
{
    for (std::uintmax_t size : { std::uintmax_t(max_file_bytes + 1), std::uintmax_t(20ull * 1024 * 1024 * 1024) }) {
        auto huge = dir / "huge.bin";
        std::ofstream(huge).close();
        fs::resize_file(huge, size); // sparse
        auto bytes = read_file(huge);
        ASSERT_FALSE(bytes) << size;
        EXPECT_EQ(bytes.error(), huge.string() + ": " + std::to_string(size) + " bytes, more than the 64 MiB a file may hold here");
        EXPECT_FALSE(read_whole_file(huge));
    }
}

}
}
