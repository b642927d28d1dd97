// Every output file or folder a command is told to write is checked before the run (a path that cannot be
// opened, one of the command's inputs, an empty path, a pipe that nobody reads: exit 2, nothing played), and
// a write that fails later is reported with exit 2 instead of lost.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

class OutputOptions : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("pitstop-output-options-" + std::to_string(::getpid()));
    std::string d = dir.string();
    void SetUp() override
    {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "same.scn") << "game " PITSTOP_SOURCE_DIR "/tests/scenarios/store/game\nload Store\nframes 2\n";
        fs::create_symlink("same.scn", dir / "link.scn");
        ::mkfifo((dir / "fifo").c_str(), 0600);
        fs::create_symlink("/dev/full", dir / "full");
    }
    void TearDown() override { fs::remove_all(dir); }
};

struct Case {
    std::string args;     // ${D}: the test's folder
    std::string error;    // what the error stream says
    bool before_the_run;  // nothing of the session may have run (no log line printed)
};

std::string expand(std::string text, const std::string& d)
{
    for (auto at = text.find("${D}"); at != std::string::npos; at = text.find("${D}"))
        text.replace(at, 4, d);
    return text;
}

TEST_F(OutputOptions, AnOutputThatCannotBeWrittenIsAnError)
{
    ASSERT_EQ(testing_cli::run_program("prefs --store " + d + "/data/prefs.sqlite set coins int 7").status, 0);
    const auto scenario = testing_cli::file_bytes(dir / "same.scn");
    const auto store = testing_cli::file_bytes(dir / "data/prefs.sqlite");
    const Case cases[] = {
        { "run --trace ${D}/same.scn ${D}/same.scn", "--trace ${D}/same.scn: is also an input (${D}/same.scn)", true },
        { "run --trace ${D}/link.scn ${D}/same.scn", "--trace ${D}/link.scn: is also an input", true },
        { "run --trace '' ${D}/same.scn", "--trace: the path is empty", true },
        { "run --trace ${D}/fifo ${D}/same.scn", "--trace ${D}/fifo: cannot be opened: a pipe that no process reads",
            true },
        { "run --trace /dev/full/x ${D}/same.scn", "--trace /dev/full/x: cannot be opened: Not a directory", true },
        { "run --trace /dev/full ${D}/same.scn", "--trace /dev/full: cannot be written: No space left on device",
            false },
        { "demo --simulated-http --journal /dev/full/x", "--journal /dev/full/x: cannot be opened: Not a directory",
            true },
        { "demo --simulated-http --journal /proc/x", "--journal /proc/x: cannot be opened: ", true },
        { "demo --simulated-http --journal ''", "--journal: the path is empty", true },
        { "demo --simulated-http --journal /dev/full", "--journal /dev/full: cannot be written: No space left", false },
        { "demo --simulated-http --trace ${D}/fifo", "--trace ${D}/fifo: cannot be opened: a pipe", true },
        { "demo --simulated-http --journal ${D}/j --trace ${D}/j", "--trace ${D}/j: is also an input", true },
        { "demo --simulated-http --data ${D}/data --trace ${D}/data/prefs.sqlite",
            "--trace ${D}/data/prefs.sqlite: is also an input", true },
        { "demo --simulated-http --data ${D}/data --journal ${D}/data/prefs.sqlite",
            "--journal ${D}/data/prefs.sqlite: is also an input", true },
        { "demo --simulated-http --data ${D}/same.scn", "--data ${D}/same.scn: cannot be made", true },
        { "live --game game --scene StartUp --seconds 0.2 --data ${D}/live --trace /dev/full/x",
            "--trace /dev/full/x: cannot be opened: Not a directory", true },
        { "live --game game --scene StartUp --seconds 0.2 --data ${D}/live --sdk ${D}/same.scn --trace ${D}/link.scn",
            "--trace ${D}/link.scn: is also an input (${D}/same.scn)", true },
        { "live --game game --scene StartUp --seconds 0.2 --data ${D}/live --trace /dev/full",
            "--trace /dev/full: cannot be written: No space left on device", false },
        { "live --game game --scene StartUp --seconds 0.2 --data ${D}/same.scn", "--data ${D}/same.scn: cannot be made",
            true },
        { "explore --seeds 1-2 --minutes 0.05 --out ${D}/same.scn", "--out ${D}/same.scn: cannot be made", true },
        { "explore --seeds 1-2 --minutes 0.05 --out /dev/full/x", "--out /dev/full/x: cannot be made", true },
        { "explore --seeds 1-2 --minutes 0.05 --out /proc/x", "--out /proc/x: cannot be made", true },
    };
    for (const auto& c : cases) {
        auto args = expand(c.args, d);
        auto r = testing_cli::run_program(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find(expand(c.error, d)), std::string::npos) << args << "\n" << r.err;
        if (c.before_the_run) {
            EXPECT_EQ(r.out.find(" info "), std::string::npos) << args << ": the session played";
            EXPECT_EQ(r.err.find("explore: 1/"), std::string::npos) << args << ": the sessions played";
        }
        EXPECT_TRUE(testing_cli::file_bytes(dir / "same.scn") == scenario) << args << ": the scenario changed";
        EXPECT_TRUE(testing_cli::file_bytes(dir / "data/prefs.sqlite") == store) << args << ": the store changed";
    }
}

// The explorer's results file is opened before the sessions and its writes checked: a full disk under it is
// reported, not an empty folder and exit 0.
TEST_F(OutputOptions, TheExplorersResultsThatCannotBeWrittenAreAnError)
{
    fs::create_directories(dir / "out");
    fs::create_symlink("/dev/full", dir / "out/results.jsonl");
    auto r = testing_cli::run_program("explore --seeds 1-2 --minutes 0.05 --out " + d + "/out");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--out " + d + "/out/results.jsonl: cannot be written: No space left on device"),
        std::string::npos)
        << r.err;
}

// A trace into a pipe that a process reads works, and the reader gets the whole trace.
TEST_F(OutputOptions, ATraceGoesIntoAPipeThatIsRead)
{
    auto r = testing_cli::run_program("run --quiet --trace /dev/stdout " + d + "/same.scn");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"traceEvents\""), std::string::npos) << r.out.substr(0, 200);
}

}
}
