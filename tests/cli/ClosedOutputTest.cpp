// A standard output that nobody reads any more ends every command that prints, quietly, as `yes | head` ends
// `yes`: even when the program inherits SIGPIPE ignored, or a library it loads ignores it (the loopback
// server of the demo's real HTTP does).

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

struct Ended {
    int raw = 0;     // waitpid's status
    std::string err; // the error stream
    std::string first_line;
};

// Runs the program with its standard output a pipe whose reading end is closed after `lines_read` lines (0:
// before the program starts), SIGPIPE ignored as the child inherits it, and waits for it to end.
Ended run_with_closed_output(const std::string& args, int lines_read)
{
    auto err_file = fs::temp_directory_path() / ("pitstop-closed-output-err-" + std::to_string(::getpid()));
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_IGN); // an ignored signal stays ignored across exec
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::close(fds[1]);
        std::string command = "cd " PITSTOP_SOURCE_DIR " && exec " PITSTOP_BINARY " " + args + " 2>" + err_file.string();
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    Ended ended;
    for (int line = 0; line < lines_read;) {
        char c;
        if (::read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            ++line;
        else if (line == 0)
            ended.first_line += c;
    }
    ::close(fds[0]);
    ::waitpid(child, &ended.raw, 0);
    ended.err = testing_cli::file_bytes(err_file);
    fs::remove(err_file);
    return ended;
}

void expect_ended_by_the_closed_pipe(const Ended& e, const std::string& what)
{
    EXPECT_TRUE(WIFSIGNALED(e.raw) && WTERMSIG(e.raw) == SIGPIPE)
        << what << ": " << (WIFEXITED(e.raw) ? "exited with status " + std::to_string(WEXITSTATUS(e.raw))
                                                : "ended by signal " + std::to_string(WTERMSIG(e.raw)));
    EXPECT_EQ(e.err, "") << what;
}

class ClosedOutput : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("pitstop-closed-output-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// Every command that prints, its first write already refused.
TEST_F(ClosedOutput, EndsEveryCommandThatPrints)
{
    auto store = (dir / "prefs.sqlite").string();
    ASSERT_EQ(testing_cli::run_program("prefs --store " + store + " set coins int 5").status, 0);
    const std::string commands[] = {
        "--version",
        "run --help",
        "run tests/cli/fixtures/passing.scn",
        "run --real-http tests/cli/fixtures/passing.scn",
        "demo --simulated-http",
        "live --game game --scene StartUp --seconds 600 --serve game --data " + (dir / "live").string(),
        "inspect --real-http --data " + (dir / "inspect").string(),
        "prefs --store " + store + " dump",
        "prefs --store " + store + " get-long coins",
        "types",
        "tree --game game StartUp",
        "adconfig constants",
    };
    for (const auto& args : commands)
        expect_ended_by_the_closed_pipe(run_with_closed_output(args, 0), args);
}

// The reader goes after the first line: the demo on real HTTP, paced in real time, plays no further, so the
// trace it writes when the session ends is never written.
TEST_F(ClosedOutput, EndsTheDemoAfterTheFirstLine)
{
    auto trace = dir / "trace.json";
    auto e = run_with_closed_output("demo --data " + (dir / "data").string() + " --trace " + trace.string(), 1);
    EXPECT_EQ(e.first_line, "== game/demo.scn");
    expect_ended_by_the_closed_pipe(e, "demo");
    EXPECT_TRUE(!fs::exists(trace) || fs::file_size(trace) == 0) << "the demo played to its end";
}

// A standard output on a full disk: one line says so and the status is 2, not a silent success.
TEST(FullOutput, EndsTheCommandWithAnErrorLine)
{
    auto r = testing_cli::run_program("types >/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "pitstop: standard output cannot be written: No space left on device\n");
}

}
}
