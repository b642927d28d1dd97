// The step-wise session: a line runs as it would in a file, and says what it did or why not.

#include <pitstop/base/ReadFile.h>
#include <pitstop/scenario/ScenarioRunner.h>
#include <pitstop/scenario/ScenarioSession.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitstop {
namespace {

// Relative names in the lines, such as the folder in `game game`, are resolved against this path
// once it is given to set_base.
const std::filesystem::path fixtures = PITSTOP_SOURCE_DIR "/tests/scenario/fixtures";

// A null text leaves the message unchecked and compares just the success or failure.
struct LineCase {
    const char* line;
    bool ok;
    const char* text; // the result's text, or its error
};

class SessionLines : public testing::Test {
protected:
    // The base is set before `game game`, which names its folder relative to it. A failed ASSERT
    // in SetUp makes gtest skip the test body, so no test runs on a world that was not loaded.
    void SetUp() override
    {
        session.set_base(fixtures);
        ASSERT_TRUE(session.execute("game game"));
        ASSERT_TRUE(session.execute("load Menu"));
    }
    ScenarioSession session;
};

// The rows share one session and run in order, so moving one can change the results after it: the
// presses field is read after the press. The press takes no frame, as two frames later the count
// is 2, at 0.033 s, about a sixtieth of a second per frame.
TEST_F(SessionLines, EachLineSaysWhatItDidOrWhyNot)
{
    const LineCase cases[] = {
        { "  # only a comment", true, "nothing to run" },
        { "expect scene Menu", true, "expect scene: met" },
        { "press Canvas/Open", true, "press: done" },
        { "frames 2", true, "frames: at frame 2, 0.033 s" },
        { "expect field Canvas/Count#Button.presses 1", true, "expect field: met" },
        { "expect field Canvas/Count#Button.presses 2", false,
            "expected Canvas/Count#Button.presses to be 2; found 1" },
        { "expect text Canvas/Nothing x", false,
            "expect text: no object at Canvas/Nothing; Canvas has Title, Logo, Volume, Panel, Open, Count" },
        { "dump Canvas/Panel", true, "Panel (inactive)  [Text \"hidden\"]\ndump: done" },
        { "presss Canvas/Open", false, "unknown command \"presss\"" },
        { "frames two", false, "the frame count must be a whole number of at least 0, got \"two\"" },
        { "call Canvas/Open#Buton.Press", false, "unknown component type \"Buton\"" },
        { "expect static GameData.Nope 1", false, "GameData has no class-wide field \"Nope\"" },
        { "load NoSuchScene", false, nullptr }, // stops; the loader's message
    };
    for (const auto& c : cases) {
        auto result = session.execute(c.line);
        // Checked with ASSERT because the next comparison reads either the value or the error, and
        // which of them exists depends on this outcome.
        ASSERT_EQ(result.ok(), c.ok) << c.line << ": " << (result ? *result : result.error());
        if (c.text)
            EXPECT_EQ(result ? *result : result.error(), c.text) << c.line;
    }
    // The session goes on after failures; failed expectations are counted (the file runner's figure), parse
    // errors, unknown names and stops are not.
    EXPECT_EQ(session.failed(), 2);
    // The failed load just before this stops a file, yet the session still takes the next line.
    EXPECT_TRUE(session.execute("frames 1"));
}

// The same expectation is met before the mark and fails after it with nothing run in between, so
// the mark alone makes the difference.
TEST_F(SessionLines, MarkLimitsLaterLogExpectationsAsInAFile)
{
    ASSERT_TRUE(session.execute("press Canvas/Open"));
    ASSERT_TRUE(session.execute("expect error \"Button Open: no operation Nothing on Canvas/Panel\""));
    ASSERT_TRUE(session.execute("mark"));
    auto after = session.execute("expect error \"Button Open: no operation Nothing on Canvas/Panel\"");
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(),
        "expected error line \"Button Open: no operation Nothing on Canvas/Panel\"; not written since the last mark");
}

TEST(ScenarioSession, IncludeRunsAFileRelativeToItself)
{
    ScenarioSession session;
    session.set_base(fixtures);
    // The path is taken from the session's base. That `expect scene Menu` holds afterwards shows
    // that the included commands ran in this session's own world.
    auto included = session.execute("include shared/menu_setup.scn");
    ASSERT_TRUE(included) << included.error();
    EXPECT_EQ(*included, "include: ran 2 command(s) of shared/menu_setup.scn");
    EXPECT_TRUE(session.execute("expect scene Menu"));
    auto cycle = session.execute("include include_cycle_a.scn");
    ASSERT_FALSE(cycle);
    // The error names the include that closes the loop, in the second file, and not the line given
    // to execute().
    EXPECT_NE(cycle.error().find("include_cycle_b.scn:2: include "), std::string::npos) << cycle.error();
}

// What the inspector's command box runs: a file too large to hold stops the command with its path and size,
// and the session goes on.
TEST(ScenarioSession, AFileTooLargeToHoldIsRefusedUnread)
{
    auto dir = std::filesystem::temp_directory_path() / ("pitstop-session-huge-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "huge.bin").close();
    // One byte over the limit is the smallest size to be refused: 67108864 + 1 gives the 67108865
    // of the message.
    std::filesystem::resize_file(dir / "huge.bin", max_file_bytes + 1); // sparse: no disk is used
    ScenarioSession session;
    session.set_base(dir);
    const auto refusal = (dir / "huge.bin").string() + ": 67108865 bytes, more than the 64 MiB a file may hold here";
    // The copy command names its target first, so huge.bin is the source here and big.bin the file
    // that would be made.
    for (const char* line : { "serve /x file huge.bin", "serve /x template huge.bin", "file copy big.bin huge.bin" }) {
        auto did = session.execute(line);
        ASSERT_FALSE(did) << line;
        EXPECT_NE(did.error().find(refusal), std::string::npos) << line << ": " << did.error();
    }
    // A refused copy has to leave no target behind, not even an empty one.
    EXPECT_TRUE(session.execute("expect file big.bin absent"));
    std::filesystem::remove_all(dir);
}

// A session given a simulation works on that one, without a copy: the address is the same, and a
// value set by a line can be read through sim.
TEST(ScenarioSession, BorrowsASimulationAndSharesItsWorld)
{
    Simulation sim;
    ScenarioSession session(sim);
    ASSERT_TRUE(session.execute("pref set Coins int 7"));
    EXPECT_EQ(&session.simulation(), &sim);
    ASSERT_TRUE(sim.prefs().get("Coins"));
    // std::get throws if the stored value is of another type, so this also checks that `int` was
    // stored as a 32-bit integer.
    EXPECT_EQ(std::get<std::int32_t>(*sim.prefs().get("Coins")), 7);
}

// A file is its lines run one by one: the same lines through execute() and through the file runner leave the
// same log.
TEST(ScenarioSession, LinesRunAsTheFileRunsThem)
{
    const char* lines[] = { "game game", "load Menu", "press Canvas/Open", "frames 3", "show Canvas/Panel", "load Other",
        "frames 1" };
    std::string text;
    for (auto* l : lines)
        text += std::string(l) + "\n";

    Scenario scenario;
    // This form fills the scenario passed to it and returns the error, so a false result means
    // that the text was parsed.
    ASSERT_FALSE(parse_scenario("same.scn", text, scenario));
    Simulation from_file;
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    // The base folder is the one the session gets below; with different bases `game game` would
    // not name the same folder.
    auto outcome = runner.run(scenario, from_file, fixtures, RunnerOptions {});
    ASSERT_FALSE(outcome.stopped) << err.str();

    ScenarioSession session;
    session.set_base(fixtures);
    for (auto* l : lines)
        ASSERT_TRUE(session.execute(l)) << l;

    // Joins the formatted lines into one string, so a single comparison covers their text, order
    // and number.
    auto log_of = [](Simulation& sim) {
        std::string all;
        for (const auto& line : sim.log().lines())
            all += format_log_line(line) + "\n";
        return all;
    };
    EXPECT_EQ(log_of(session.simulation()), log_of(from_file));
    // Two empty logs would be equal too; this makes sure that something was compared.
    EXPECT_FALSE(log_of(from_file).empty());
}

}
}
