// The scenario parser's word rules and its checks of command shapes.

#include <pitstop/scenario/Scenario.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pitstop {
namespace {

// An empty list is a valid result: a line holding just a comment splits into no words, without an
// error.
struct WordsCase {
    const char* line;
    std::vector<std::string> words;
};

class ScenarioWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ScenarioWords, Split)
{
    auto words = split_scenario_words(GetParam().line);
    // A failed result has no words to read, so the test must stop here before the dereference
    // below.
    ASSERT_TRUE(words) << words.error();
    EXPECT_EQ(*words, GetParam().words);
}

// A # begins a comment at the start of a word and is kept inside one, as in
// Canvas/Store#Store.price, or within quotes. Quotes may open in the middle of a word, so a"b c"d
// is the single word `ab cd`, and an empty pair still makes a word. The last row needs its length
// of 5 because the expected bytes begin with a NUL.
INSTANTIATE_TEST_SUITE_P(Rules, ScenarioWords,
    testing::Values(WordsCase { "  press   Canvas/Buy\t", { "press", "Canvas/Buy" } },
        WordsCase { "expect field Canvas/Store#Store.price 5", { "expect", "field", "Canvas/Store#Store.price", "5" } },
        WordsCase { "frames 3 # runs #three frames", { "frames", "3" } },
        WordsCase { "# a whole comment", {} },
        WordsCase { "expect log \"Coins: 10 # not a comment\"", { "expect", "log", "Coins: 10 # not a comment" } },
        WordsCase { R"(text "say \"hi\" \\ bye")", { "text", R"(say "hi" \ bye)" } },
        WordsCase { "expect opened \"\"", { "expect", "opened", "" } },
        WordsCase { "a\"b c\"d", { "ab cd" } },
        WordsCase { R"(phase "one\ntwo\r\tthree" "\x00\x1B\x7f\xC3\xA9")", { "phase", "one\ntwo\r\tthree", std::string("\0\x1b\x7f\xc3\xa9", 5) } }));

// Whatever a word holds, the one writer puts it on one line that reads back as the same word.
TEST(ScenarioWords, EveryWordSurvivesWritingAndReading)
{
    // The samples mix words that can stand bare with ones that need care: an empty word, a space,
    // a leading hash, a quote and a backslash.
    std::vector<std::string> samples { "plain", "", "two words", "#hash", "a#b", R"(q"uo\te)", "\xc3\xa9t\xc3\xa9" };
    // The b after the control byte is itself a hex digit. A reader that took more than two digits
    // after \x would swallow it and return another word.
    for (int c = 0; c < 0x20; ++c)
        samples.push_back("a" + std::string(1, static_cast<char>(c)) + "b");
    // The literal is split because a C++ hex escape takes as many digits as follow; written in one
    // piece, the b would become part of the escape.
    samples.push_back("a\x7f" "b");
    samples.push_back(std::string(1, '\0'));
    std::vector<std::string> words { "phase" };
    words.insert(words.end(), samples.begin(), samples.end());
    auto line = join_scenario_words(words);
    // Where char is signed, the bytes of é are negative and would pass for control characters
    // without the cast.
    for (char c : line)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << "a raw control character in " << line;
    auto read = split_scenario_words(line);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, words) << line;
    // A hash inside a word needs no quotes. A newline gets its short escape, and a control byte
    // without one is written as \x with two digits.
    EXPECT_EQ(scenario_word("Canvas/Store#Store.price"), "Canvas/Store#Store.price");
    EXPECT_EQ(scenario_word("one\ntwo"), R"("one\ntwo")");
    EXPECT_EQ(scenario_word(std::string("\x01", 1)), R"("\x01")");
}

// In order: a quote left open, an unknown escape, a single hex digit, a digit that is not hex, and
// a backslash with nothing after it. The last raw literal ends at the bracket and quote, so the
// backslash is the final character of its text.
TEST(ScenarioWords, MalformedLines)
{
    EXPECT_FALSE(split_scenario_words("expect log \"open"));
    EXPECT_FALSE(split_scenario_words(R"(expect log "a\qb")"));
    EXPECT_FALSE(split_scenario_words(R"(expect log "a\x4")"));
    EXPECT_FALSE(split_scenario_words(R"(expect log "a\xg0")"));
    EXPECT_FALSE(split_scenario_words(R"(expect log "ends with \)"));
}

struct CommandCase {
    const char* text;
    const char* error; // nullptr: parses
};

class ScenarioCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(ScenarioCommands, Check)
{
    // The name s.scn turns up in the errors as their prefix, followed by the line number.
    auto scenario = parse_scenario("s.scn", GetParam().text);
    if (!GetParam().error) {
        EXPECT_TRUE(scenario) << scenario.error();
    } else {
        ASSERT_FALSE(scenario) << GetParam().text;
        EXPECT_EQ(scenario.error(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScenarioCommands,
    testing::Values(CommandCase { "game g\nload Menu\nframes 2\nwait 0.5\nrestart\nmark\n", nullptr },
        CommandCase { "serve /a status 500 after 1.5 text \"x\"\nserve /b error \"refused\"\nserve /c hang\n"
                      "serve /d empty\nserve /e truncate 10 file a.json\n",
            nullptr },
        CommandCase { "until log \"Ready\" within 2\ncall A/B#Store.Buy 3\nexpect static GameData.Instance null\n",
            nullptr },
        CommandCase { "\n\nfrobnicate\n", "s.scn:3: unknown command \"frobnicate\"" },
        CommandCase { "frames two", "s.scn:1: the frame count must be a whole number of at least 0, got \"two\"" },
        CommandCase { "wait -1", "s.scn:1: the time must be a finite number of seconds above 0, got \"-1\"" },
        CommandCase { "wait 0", "s.scn:1: the time must be a finite number of seconds above 0, got \"0\"" },
        CommandCase { "wait nan", "s.scn:1: the time must be a finite number of seconds above 0, got \"nan\"" },
        CommandCase { "wait 1e999", "s.scn:1: the time must be a finite number of seconds above 0, got \"1e999\"" },
        CommandCase { "frame-step 0.0001\nframe-step 1\nwait 0.001\n", nullptr },
        CommandCase { "frame-step 1e-300",
            "s.scn:1: the frame step must be a number of seconds from 0.0001 to 1, got \"1e-300\"" },
        CommandCase { "frame-step 1.5", "s.scn:1: the frame step must be a number of seconds from 0.0001 to 1, got \"1.5\"" },
        CommandCase { "frame-step inf", "s.scn:1: the frame step must be a number of seconds from 0.0001 to 1, got \"inf\"" },
        CommandCase { "net wired", "s.scn:1: the reachability must be none|carrier|wifi, got \"wired\"" },
        CommandCase { "pref set Coins int 1.5", "s.scn:1: an int value must be a whole number, got \"1.5\"" },
        CommandCase { "pref set Volume float 1e39",
            "s.scn:1: a float value must be at most 3.4028234663852886e+38 in size, got \"1e39\"" },
        CommandCase { "serve /a status 200", "s.scn:1: a body is missing; expected: serve PATH [status CODE] "
                                            "[after SECONDS] (file FILE | template FILE | text TEXT | empty), "
                                            "serve PATH error TEXT, or serve PATH hang" },
        CommandCase { "call Canvas/Buy.Press", "s.scn:1: expected PATH#Type.Operation, got \"Canvas/Buy.Press\"" },
        CommandCase { "expect colour Canvas red", "s.scn:1: unknown expectation \"colour\"" },
        CommandCase { "expect log \"a\" extra", "s.scn:1: expected: expect log TEXT" },
        CommandCase { "mark now", "s.scn:1: expected: mark" },
        CommandCase { "pref refuse 2\nexpect invariants\n", nullptr },
        CommandCase { "pref refuse -1", "s.scn:1: the number of batches must be a whole number of at least 0, got \"-1\"" },
        CommandCase { "pref refuse", "s.scn:1: expected: pref refuse N, or pref refuse key KEY" },
        CommandCase { "pref refuse key PurchasedItem\nexpect invariants\n", nullptr },
        CommandCase { "expect invariants now", "s.scn:1: expected: expect invariants" }));

// Blank lines and comments make no command but still count, so the five lines give two commands,
// at 3 and 5. The carriage return after `game g` does not become part of the word, and the last
// line is read without a newline at its end.
TEST(ScenarioParser, KeepsLineNumbersOfCommands)
{
    auto scenario = parse_scenario("s.scn", "# head\n\ngame g\r\n  # note\nframes 1");
    ASSERT_TRUE(scenario) << scenario.error();
    // The size is asserted before the commands are indexed, as a shorter list would be read past
    // its end.
    ASSERT_EQ(scenario->commands.size(), 2u);
    EXPECT_EQ(scenario->commands[0].line, 3);
    EXPECT_EQ(scenario->commands[0].words, (std::vector<std::string> { "game", "g" }));
    EXPECT_EQ(scenario->commands[1].line, 5);
}

// Each file alone is small; their includes multiply. The expansion stops at the include that takes the
// scenario past its size, named by its file and line.
TEST(ScenarioParser, IncludesThatMultiplyAreStoppedAtTheScenariosSize)
{
    namespace fs = std::filesystem;
    // The name is fixed, so anything left by an earlier run is removed before the files are
    // written.
    auto dir = fs::temp_directory_path() / "pitstop-include-fan-out";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // f0 includes f1 ten times, f1 f2 ten times, f2 f3 ten times: a thousand copies of f3's 2000 lines.
    for (int level = 0; level < 3; ++level) {
        // The stream closes at the end of each pass, so the file is complete before it is read. In
        // full the tree would hold over 2,000,000 lines, twice the limit.
        std::ofstream file(dir / ("f" + std::to_string(level) + ".scn"));
        for (int i = 0; i < 10; ++i)
            file << "include f" << level + 1 << ".scn\n";
    }
    {
        std::ofstream file(dir / "f3.scn");
        for (int i = 0; i < 2000; ++i)
            file << "# a line\n";
    }
    // One line of a mebibyte, included seventy times: few lines, too many bytes.
    std::ofstream(dir / "wide.scn") << "# " << std::string(1024 * 1024, 'x') << "\n";
    {
        std::ofstream file(dir / "wide_top.scn");
        for (int i = 0; i < 70; ++i)
            file << "include wide.scn\n";
    }
    struct Case {
        const char* top;
        // The first case leaves out the line number and pins the file alone: f2.scn is the one
        // that includes f3.scn.
        const char* at;     // the file of the include that crossed
        const char* reason;
    };
    for (const auto& c : { Case { "f0.scn", "f2.scn:", "f3.scn: the scenario with its includes would be longer than 1000000 lines" },
             Case { "wide_top.scn", "wide_top.scn:64:", "wide.scn: the scenario with its includes would be larger than 64 MiB" } }) {
        // Reading from disk expands the includes, so the limits are met here, before any command
        // runs.
        auto scenario = read_scenario_file(dir / c.top);
        ASSERT_FALSE(scenario) << c.top << " was read whole";
        EXPECT_TRUE(scenario.error().starts_with((dir / c.at).string())) << scenario.error();
        EXPECT_NE(scenario.error().find(": include "), std::string::npos) << scenario.error();
        EXPECT_TRUE(scenario.error().ends_with(c.reason)) << scenario.error();
    }
    // A failed ASSERT returns before this line; the removal at the top then clears the folder on
    // the next run.
    fs::remove_all(dir);
}

}
}
