// Runs the pitstop binary on the fixture scenarios and checks what it reports and its exit status.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// A status of -1 means that no exit status was obtained. A process exits with 0 to 255, so -1
// cannot match a status that a test expects.
struct Outcome {
    int status = -1;
    std::string output; // stdout and stderr together
};

// The arguments are pasted into a shell command without quoting, so the shell splits them at
// spaces; that is how one string can name several scenario files. The redirection merges stderr
// into the pipe, because popen alone captures stdout.
Outcome run_pitstop(const std::string& args)
{
    // The fixtures name their game folder relative to themselves; running from their folder keeps the
    // file names in messages short and fixed.
    std::string command = "cd " PITSTOP_SOURCE_DIR "/tests/scenario/fixtures && " PITSTOP_BINARY " " + args + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    std::array<char, 4096> buffer {};
    // A read of 0 bytes ends the loop. The count is passed to append because fread puts no NUL
    // after the data. The output is read to its end before pclose, since a child still writing to
    // a closed pipe could be killed by SIGPIPE and its status lost.
    while (auto n = fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.output.append(buffer.data(), n);
    int raw = pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // from which WEXITSTATUS takes the 2. A child ended by a signal, or a failing pclose, gives
    // -1.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// The message is looked for inside the whole output, so a row may give just its beginning, as the
// one for BadMember does by stopping after "member onClik: ".
struct FailureCase {
    const char* scenario;
    int status;
    const char* message;
};

class RunnerFailure : public testing::TestWithParam<FailureCase> {};

// Runs the binary once per row. The total counts files, not failures: missing_path.scn has three
// failing lines and still gives "1 failed".
TEST_P(RunnerFailure, ReportsWhereAndStatus)
{
    const auto& c = GetParam();
    auto outcome = run_pitstop(std::string("run ") + c.scenario);
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(std::string("FAIL ") + c.scenario), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("0 passed, 1 failed"), std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RunnerFailure,
    testing::Values(
        FailureCase { "load_BadMember.scn", 2,
            "load_BadMember.scn:2: game/scenes/BadMember.json: object Canvas/BuyButton: member onClik: " },
        FailureCase { "load_BadReference.scn", 2,
            "load_BadReference.scn:2: game/scenes/BadReference.json: object Canvas/BuyButton: member onClick: "
            "element 0: target: no object \"Canvas/GunStore\"" },
        FailureCase { "load_UnknownType.scn", 2,
            "load_UnknownType.scn:2: game/scenes/UnknownType.json: object Canvas/Store: member type: unknown "
            "component type \"GunStoar\"" },
        FailureCase { "load_NotJson.scn", 2, "load_NotJson.scn:2: game/scenes/NotJson.json: not valid JSON" },
        FailureCase { "unknown_command.scn", 2, "unknown_command.scn:3: unknown command \"presss\"" },
        FailureCase { "load_BadArgument.scn", 2,
            "load_BadArgument.scn:2: game/scenes/BadArgument.json: object Canvas/Buy: member onClick: element 0: arg: "
            "Store.SelectedGun takes a whole-number argument from -2147483648 to 2147483647; 1e+30 is out of range" },
        FailureCase { "call_out_of_range.scn", 2,
            "call_out_of_range.scn:4: Store.SelectedGun takes a whole-number argument from -2147483648 to 2147483647; "
            "4294967296 is out of range" },
        FailureCase { "dir_copy.scn", 2, "dir_copy.scn:2: game: is a directory, not a file" },
        FailureCase { "dir_same.scn", 2, "dir_same.scn:3: game: is a directory, not a file" },
        FailureCase { "dir_serve.scn", 2, "dir_serve.scn:2: game: is a directory, not a file" },
        FailureCase { "game", 2, "game: is a directory, not a file" },
        FailureCase { "/dev/zero", 2, "/dev/zero: is a device, not a regular file" },
        FailureCase { "include_cycle_a.scn", 2,
            "include_cycle_b.scn:2: include include_cycle_a.scn: a cycle (include_cycle_a.scn -> include_cycle_b.scn -> "
            "include_cycle_a.scn)" },
        FailureCase { "missing_path.scn", 1,
            "missing_path.scn:2: press: no object at Canvas/Opn; Canvas has Title, Logo, Volume, Panel, Open, Count; "
            "did you mean Canvas/Open?" },
        FailureCase { "missing_path.scn", 1,
            "missing_path.scn:3: call: no object at Canvs/Count; the roots are Canvas; did you mean Canvas?" },
        FailureCase { "missing_path.scn", 1,
            "missing_path.scn:4: expect text: no object at Canvas/Title/Deeper; Canvas/Title has no children" },
        FailureCase { "failed_expectation.scn", 1,
            "failed_expectation.scn:3: expected text \"wrong\" at Canvas/Title; found "
            "\"http://127.0.0.1:8080/menu\"" }));

TEST(Runner, FailedExpectationsAllReportedAndRunGoesOn)
{
    auto outcome = run_pitstop("run failed_expectation.scn");
    EXPECT_NE(outcome.output.find("failed_expectation.scn:4: expected Canvas/Panel to be active; it is inactive"),
        std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("FAIL failed_expectation.scn (2 failed)"), std::string::npos) << outcome.output;
}

TEST(Runner, PassingScenarioAgainstTheFixtureGame)
{
    auto outcome = run_pitstop("run passing.scn");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // An error written to the game's log is shown in the output but does not fail the scenario;
    // the status is still 0.
    EXPECT_NE(outcome.output.find("error Button Open: no operation Nothing on Canvas/Panel"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("PASS passing.scn\n1 passed, 0 failed\n"), std::string::npos) << outcome.output;
}

TEST(Runner, IncludedSetUpRunsRelativeToItsFileAndDumpPrintsTheTree)
{
    auto outcome = run_pitstop("run include_main.scn");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // The tree is matched as one block, so the order of the children, the indent of two spaces,
    // the inactive mark and the component notes all have to be right.
    EXPECT_NE(outcome.output.find("Canvas\n"
                                  "  Title  [Text \"http://127.0.0.1:8080/menu\"]\n"
                                  "  Logo  [Image Logo]\n"
                                  "  Volume  [Slider]\n"
                                  "  Panel (inactive)  [Text \"hidden\"]\n"
                                  "  Open  [Button]\n"
                                  "  Count  [Button]\n"),
        std::string::npos)
        << outcome.output;
}

// Run alone, these files give 0, 1 and 2. All three are counted in the total, so a failing file
// does not keep the next one from running.
TEST(Runner, SeveralFilesTheWorstStatusWins)
{
    auto outcome = run_pitstop("run passing.scn failed_expectation.scn unknown_command.scn");
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    EXPECT_NE(outcome.output.find("1 passed, 2 failed"), std::string::npos) << outcome.output;
}

// A missing command, a `run` without files and an unreadable file share status 2 with malformed
// scenarios, so a script can tell them from failed expectations.
TEST(Runner, UsageAndMissingFile)
{
    EXPECT_EQ(run_pitstop("").status, 2);
    EXPECT_EQ(run_pitstop("run").status, 2);
    auto missing = run_pitstop("run no_such.scn");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("no_such.scn: cannot be read"), std::string::npos) << missing.output;
}

}
