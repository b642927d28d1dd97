// What `pitstop run` and `pitstop demo` print, through the program itself: a header per file, restarts and
// phases marked, --quiet, escaped server texts, and a demo that will not play on a store it cannot use.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include <nlohmann/json.hpp>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

using testing_cli::ProgramRun;

std::string slurp(const fs::path& p) { return testing_cli::file_bytes(p); }

// From the fixtures folder a scenario can be given by its bare name, and the output then repeats
// that name instead of a path that differs between machines. Tests that play the demo or a game
// folder pass the source folder instead.
ProgramRun pitstop(const std::string& args, const std::string& folder = PITSTOP_SOURCE_DIR "/tests/cli/fixtures")
{
    return testing_cli::run_program(args, folder);
}

TEST(RunOutput, EachFileHeadedWithItsRestartsAndPhasesMarked)
{
    auto r = pitstop("run marked.scn passing.scn");
    // One failed file makes the exit status 1, even though the other one passed.
    EXPECT_EQ(r.status, 1) << r.err;
    // The whole output is compared, so the order counts too: a file's header, its marks, its
    // failures and its verdict, with the totals after the last file.
    EXPECT_EQ(r.out,
        "== marked.scn\n"
        "-- phase Shopping\n"
        "-- restart\n"
        "marked.scn:9: expected log line \"a line nobody writes\"; not written since the last mark\n"
        "FAIL marked.scn (1 failed)\n"
        "== passing.scn\n"
        "PASS passing.scn\n"
        "1 passed, 1 failed\n");
}

TEST(RunOutput, QuietPrintsOnlyFailuresAndTheClosingLine)
{
    auto r = pitstop("run --quiet marked.scn passing.scn escaped.scn");
    EXPECT_EQ(r.status, 1) << r.err;
    // Two of the three files pass and appear only in the count. The failed one keeps its
    // expectation and its FAIL line but loses the header and the phase and restart marks.
    EXPECT_EQ(r.out,
        "marked.scn:9: expected log line \"a line nobody writes\"; not written since the last mark\n"
        "FAIL marked.scn (1 failed)\n"
        "2 passed, 1 failed\n");
}

// The networks' messages are the server's texts: an escape sequence and a C1 control print as escapes.
TEST(RunOutput, ServerTextsPrintEscapedOnOneLine)
{
    auto r = pitstop("run escaped.scn");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" info HandleInterstitialFailedToLoad event received with message: \\x1b[2Jforged\\\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" info HandleFailedToReceiveAd event received with message: \\x9bx\n"), std::string::npos)
        << r.out;
    // The first two checks find the escaped forms. These two make sure that the raw controls are
    // nowhere else in the output: the escape byte, and U+009B, which is the bytes C2 9B in UTF-8.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
}

// A failed expectation quotes the line it found nearby, escaped as the log is.
TEST(RunOutput, FailuresQuoteServerTextsEscaped)
{
    auto r = pitstop("run --quiet escaped_failure.scn");
    EXPECT_EQ(r.status, 1) << r.err;
    // The match runs on through the closing quote and the newline to the FAIL line, so the quoted
    // text must stay on one line and nothing may come between it and the verdict.
    EXPECT_NE(r.out.find("a similar line was written: \"HandleInterstitialFailedToLoad event received with message: "
                         "\\x1b[2Jforged\\\"\nFAIL escaped_failure.scn"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

// Each test puts something unusable where the demo looks for its store, then calls expect_refused
// with the reason. What stood there is checked afterwards, because a refusal must not replace or
// repair it.
class UnusableStore : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("pitstop-demo-store-" + std::to_string(::getpid()));
    fs::path store = dir / "prefs.sqlite";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    void expect_refused(const std::string& why)
    {
        auto r = pitstop("demo --data " + dir.string(), PITSTOP_SOURCE_DIR);
        EXPECT_EQ(r.status, 2) << r.out;
        // The match stops before the closing parenthesis, so why may be just the beginning of the
        // reason.
        EXPECT_NE(r.err.find(store.string() + " cannot be used (" + why), std::string::npos) << r.err;
        // A demo that played would leave log lines and a summary on standard output. Their absence
        // shows that it stopped before the session, not after a session that went badly.
        EXPECT_EQ(r.out.find("Summary"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(" info "), std::string::npos) << "the demo played:\n" << r.out;
    }
};

TEST_F(UnusableStore, DamagedFileIsReportedAndKept)
{
    const std::string garbage = "not a database, but somebody's coins\n";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(store, std::ios::binary) << garbage;
    expect_refused("file is not a database");
    EXPECT_TRUE(slurp(store) == garbage) << "the store file changed";
}

TEST_F(UnusableStore, DirectoryIsReported)
{
    fs::create_directories(store);
    expect_refused("a directory");
    EXPECT_TRUE(fs::is_directory(store));
}

TEST_F(UnusableStore, LockedFileIsReportedAndKept)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    // A real database with a row in it, so the refusal comes from the lock and not from damaged
    // contents.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER, value); "
                                  "INSERT INTO prefs VALUES ('coins', 0, 50)",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Read before locking: closing any descriptor of the file would drop this process's locks on it.
    const auto before = slurp(store);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    expect_refused("database is locked");
    // The lock has to last until the program has ended, so it is freed only after expect_refused
    // returns. The file is read again once the connection is closed, when there is no lock left to
    // drop.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(slurp(store) == before) << "the store file changed";
}

// Each kind of run writes its trace as a Chrome trace-event file.
class TraceFile : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("pitstop-trace-file-" + std::to_string(::getpid()));
    fs::path file = dir / "trace.json";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // A failed ASSERT leaves only this helper, not the test that called it, so checks after the
    // call still run.
    void expect_trace(const ProgramRun& r)
    {
        ASSERT_EQ(r.status, 0) << r.err;
        // With exceptions turned off, text that is not JSON parses to a discarded value. That is
        // no object, so the next line fails with the start of the file instead of the test ending
        // in an exception.
        auto trace = nlohmann::json::parse(slurp(file), nullptr, false);
        ASSERT_TRUE(trace.is_object() && trace.contains("traceEvents")) << slurp(file).substr(0, 200);
        EXPECT_FALSE(trace["traceEvents"].empty());
    }
};

TEST_F(TraceFile, OfAScenario)
{
    expect_trace(pitstop("run --quiet --trace " + file.string() + " escaped.scn"));
}

TEST_F(TraceFile, OfTheDemo)
{
    expect_trace(pitstop("demo --simulated-http --data " + (dir / "data").string() + " --trace " + file.string(),
        PITSTOP_SOURCE_DIR));
}

TEST_F(TraceFile, OfALiveRunThatServesAFolderAndFillsAds)
{
    // These rules make the simulated networks fill, which the HandleInterstitialLoaded line
    // checked below depends on.
    std::ofstream(dir / "sdk.txt") << "# ads fill on this desk\nsdk admob interstitial fill\nsdk admob banner fill\n";
    auto r = pitstop("live --game game --scene StartUp --seconds 0.5 --data " + (dir / "live").string() + " --serve game"
            + " --sdk " + (dir / "sdk.txt").string() + " --trace " + file.string(),
        PITSTOP_SOURCE_DIR);
    expect_trace(r);
    // rfind with position 0 matches only at the very start, so the serving line must come before
    // any other output.
    EXPECT_EQ(r.out.rfind("serving ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" info HandleInterstitialLoaded event received."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/promo/house.json"), std::string::npos) << "the served folder was not reached:\n" << r.out;
}

TEST(Live, WarnsOfServerAddressesThatNothingAnswers)
{
    auto dir = fs::temp_directory_path() / ("pitstop-live-warn-" + std::to_string(::getpid()));
    auto r = pitstop("live --game tests/scenarios/promo/game --scene Empty --seconds 0.1 --data " + dir.string(),
        PITSTOP_SOURCE_DIR);
    // There is no fixture to clean up here, so the folder goes as soon as the program has ended,
    // ahead of the checks.
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // The run starts in Empty, yet the warnings name three other scenes: the whole game is looked
    // through, not just the scene being played. They are warnings only, as the status stays 0.
    for (const char* scene : { "House", "Menu", "Promo" })
        EXPECT_NE(r.err.find("warning: scene " + std::string(scene) + " uses ${server}"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("scene Empty uses"), std::string::npos) << r.err;
}

// Each kind of run writes its report, one HTML file with its data inlined; a report that could not be written
// is known before anything runs.
TEST_F(TraceFile, AReportOfEachKindOfRun)
{
    auto report = dir / "run.html";
    struct Case {
        // An empty folder stands for the default of pitstop(), the fixtures.
        std::string args, folder;
    };
    for (const auto& c : { Case { "run --quiet --report " + report.string() + " escaped.scn", "" },
             Case { "report --out " + report.string() + " escaped.scn", "" },
             Case { "demo --simulated-http --data " + (dir / "data").string() + " --report " + report.string(),
                 PITSTOP_SOURCE_DIR } }) {
        // All three runs write to the same path. Without the removal, a run that wrote nothing
        // would pass on the page left by the one before.
        fs::remove(report);
        auto r = c.folder.empty() ? pitstop(c.args) : pitstop(c.args, c.folder);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        auto page = slurp(report);
        // The opening brace right after the tag shows that the data itself is in the page, not a
        // reference to another file.
        EXPECT_NE(page.find("<script type=\"application/json\" id=\"run-data\">{"), std::string::npos) << c.args;
        EXPECT_NE(page.find("const PitstopTimeline"), std::string::npos) << c.args;
    }
    EXPECT_NE(pitstop("report --out " + report.string() + " escaped.scn").out.find("report: " + report.string()),
        std::string::npos);
    struct Refused {
        std::string args, option;
    };
    // Four ways to be refused: a path inside a folder that does not exist, a path that is itself a
    // folder, a report over its own input scenario, and one report for two scenarios. The last
    // path can be written, as the runs above did, so there it is the number of scenarios that is
    // refused.
    for (const auto& [args, option] : { Refused { "run --report " + (dir / "nowhere" / "run.html").string() + " escaped.scn", "--report" },
             Refused { "report --out " + dir.string() + " escaped.scn", "--out" },
             Refused { "run --report escaped.scn escaped.scn", "--report" },
             Refused { "run --report " + report.string() + " escaped.scn passing.scn", "--report" } }) {
        auto r = pitstop(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(option), std::string::npos) << args << ": " << r.err;
        // None of these commands is quiet, so a scenario played by run would have printed its "==
        // " header.
        EXPECT_EQ(r.out.find("== "), std::string::npos) << args << ": nothing runs";
    }
}

}
}
