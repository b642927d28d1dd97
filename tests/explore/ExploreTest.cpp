/*
 * Plays seeded sessions of the bundled game and checks that they can be repeated, split among
 * shards and threads, and explained when they fail. Seeds are dealt out by shard, each seed drives
 * a session, and the session's command lines can be replayed or turned into a reproducer. The
 * invariant tests instead drive a scenario by hand and break one rule at a time. Weights and
 * branch coverage are checked last. Tests that write files use fixed names in the temporary folder
 * and remove them at the end, so two runs at once on one machine would disturb each other.
 */
#include <pitstop/explore/Coverage.h>
#include <pitstop/explore/Exploration.h>
#include <pitstop/explore/ExploreSession.h>
#include <pitstop/explore/ExploreWeights.h>
#include <pitstop/explore/ShardSeeds.h>
#include <pitstop/explore/Shrinker.h>
#include <pitstop/scenario/ScenarioSession.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <set>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

// Built from a compile-time macro, so the game is not looked up from the working directory.
const fs::path game = fs::path(PITSTOP_SOURCE_DIR) / "game";

// One minute is tied to the check for at least 60 game seconds in the first test; a shorter
// session would fail it.
ExploreOptions short_sessions()
{
    ExploreOptions options;
    options.game = game;
    options.minutes = 1;
    return options;
}

// The seconds are compared exactly, not within a tolerance, because two runs of one seed must take
// identical steps.
TEST(ExploreSession, TheSameSeedPlaysTheSameSession)
{
    auto options = short_sessions();
    auto a = explore_session(7, options);
    auto b = explore_session(7, options);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.game_seconds, b.game_seconds);
    EXPECT_TRUE(a.stopped.empty()) << a.stopped;
    EXPECT_GE(a.game_seconds, 60);
    // The player pressed something and the world changed; another seed plays another session.
    EXPECT_TRUE(std::any_of(a.lines.begin(), a.lines.end(), [](auto& l) { return l.starts_with("press "); }));
    // Without this, a player that ignored its seed would still pass the equality checks above.
    EXPECT_NE(explore_session(8, options).digest, a.digest);
}

// The replay gets only the command lines and the game folder, no seed, so whatever shaped the
// session has to be in those lines. Only the presence of a violation is compared, not which one it
// was.
TEST(ExploreSession, AReplayOfTheCommandsComesToTheSameState)
{
    auto options = short_sessions();
    auto played = explore_session(3, options);
    double seconds = 0;
    auto violation = replay_session(played.lines, game, &seconds);
    EXPECT_EQ(violation.has_value(), played.violation.has_value());
    EXPECT_DOUBLE_EQ(seconds, played.game_seconds);
}

// Takes seeds until none are left, so it suits small ranges only. The place counts from 0 within
// the shard, whatever its first seed is.
std::vector<std::uint64_t> drain(ShardSeeds& seeds)
{
    std::vector<std::uint64_t> taken;
    std::uint64_t place = 0;
    while (auto next = seeds.take()) {
        EXPECT_EQ(next->place, place++);
        taken.push_back(next->seed);
    }
    return taken;
}

TEST(ShardSeeds, ShardsSplitTheSeedsWithoutOverlap)
{
    // A multiset keeps duplicates, so a seed handed to two shards makes the comparison below fail;
    // a set would hide it.
    std::multiset<std::uint64_t> all;
    for (int shard = 0; shard < 3; ++shard) {
        // 5 to 16 includes both ends, which makes 12 seeds and 4 for each of the 3 shards.
        ShardSeeds seeds(5, 16, shard, 3);
        EXPECT_EQ(seeds.count_text(), "4");
        auto taken = drain(seeds);
        EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
        all.insert(taken.begin(), taken.end());
    }
    std::multiset<std::uint64_t> want;
    for (std::uint64_t s = 5; s <= 16; ++s)
        want.insert(s);
    EXPECT_EQ(all, want);
    ShardSeeds one(1, 10, 0, 1);
    EXPECT_EQ(drain(one).size(), 10u);
    // Three ways to have no seeds: shard 3 when the shards are numbered 0 to 2, the second of two
    // shards over a single seed, and a first seed above the last.
    for (auto empty : { ShardSeeds(1, 10, 3, 3).empty(), ShardSeeds(7, 7, 1, 2).empty(), ShardSeeds(8, 7, 0, 1).empty() })
        EXPECT_TRUE(empty);
}

TEST(ShardSeeds, TheWhole64BitRangeIsHandedOutOneAtATime)
{
    constexpr auto top = std::numeric_limits<std::uint64_t>::max();
    ShardSeeds all(0, top, 0, 1);
    // The full range holds 2 to the 64th seeds, one more than a 64-bit number can express, so the
    // count is given as text.
    EXPECT_EQ(all.count_text(), "18446744073709551616");
    for (std::uint64_t want : { 0, 1, 2 })
        EXPECT_EQ(all.take()->seed, want);
    // The range's last seed is the largest number: the shard ends after it instead of wrapping round to 0.
    ShardSeeds end(top - 3, top, 1, 2);
    // Shard 1 of 2 gets every second seed starting from the second: of top - 3, top - 2, top - 1
    // and top, it takes top - 2 and top.
    EXPECT_EQ(drain(end), (std::vector<std::uint64_t> { top - 2, top }));
    EXPECT_FALSE(end.take());
}

// Nearly 100 billion seeds cannot be listed or finished, so the budget has to end the run. Three
// jobs may finish out of order, yet the file must hold the seeds from 1 upwards without a gap.
TEST(Exploration, ARangeWiderThanMemoryEndsAtTheBudgetWithItsResultsInOrder)
{
    auto dir = fs::temp_directory_path() / "pitstop-explore-wide-test";
    fs::remove_all(dir);
    ExplorationOptions options { .session = short_sessions(), .first = 1, .last = 99999999999 };
    // 0.05 minutes is 3 seconds of game time, which keeps each session small against the budget.
    options.session.minutes = 0.05;
    options.jobs = 3;
    options.out = dir;
    options.budget_seconds = 0.3;
    std::ostringstream err;
    auto summary = explore(options, err);
    // How many sessions fit depends on the machine, so only a minimum is expected.
    EXPECT_GE(summary.sessions, 1);
    std::ifstream in(dir / "results.jsonl");
    // Raised before each comparison, so the first line must be seed 1. The comma after the number
    // keeps seed 1 from matching 10, and the final value doubles as the line count.
    std::int64_t seed = 0;
    for (std::string line; std::getline(in, line);)
        EXPECT_TRUE(line.starts_with("{\"seed\":" + std::to_string(++seed) + ",")) << line;
    EXPECT_EQ(seed, summary.sessions);
    EXPECT_NE(err.str().find("/99999999999 seeds, "), std::string::npos) << err.str();
    fs::remove_all(dir);
}

// Runs the same six seeds with one job and with three, and compares the result files line by line,
// so order counts as well as content.
TEST(Exploration, ThreadsGiveTheDigestsOfOneJob)
{
    auto dir = fs::temp_directory_path() / "pitstop-explore-test";
    fs::remove_all(dir);
    auto read_lines = [](const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    };
    // Shared by both runs; only the job count and output folder change between them.
    ExplorationOptions options { .session = short_sessions(), .first = 1, .last = 6 };
    std::ostringstream err;
    options.out = dir / "one";
    options.jobs = 1;
    auto one = explore(options, err);
    options.out = dir / "three";
    options.jobs = 3;
    auto three = explore(options, err);
    EXPECT_EQ(one.sessions, 6);
    EXPECT_EQ(three.sessions, 6);
    EXPECT_EQ(read_lines(dir / "one" / "results.jsonl"), read_lines(dir / "three" / "results.jsonl"));
    EXPECT_NE(err.str().find("explore: 6 sessions, "), std::string::npos) << err.str();
    fs::remove_all(dir);
}

// The same store is changed twice: through a scenario command, which the ledger accepts as a new
// start of 30, and directly, which leaves 80 with no credit to explain it.
TEST(Invariants, AStoreChangedBehindTheGamesBackBreaksTheCoinsLedger)
{
    ScenarioSession session;
    session.set_base(game);
    ASSERT_TRUE(session.execute("game ."));
    ASSERT_TRUE(session.execute("expect invariants"));
    ASSERT_TRUE(session.execute("pref set coins int 30")); // the scenario's own change is the new start
    ASSERT_TRUE(session.execute("expect invariants"));
    (void)session.simulation().prefs().set_int("coins", 80); // nobody credited these
    // No further "expect invariants" is needed: once asked for, the checks also run as frames
    // advance.
    auto did = session.execute("frames 1");
    ASSERT_FALSE(did);
    EXPECT_NE(did.error().find("invariant \"coins\" failed"), std::string::npos) << did.error();
    EXPECT_NE(did.error().find("the stored balance is 80"), std::string::npos) << did.error();
}

TEST(Invariants, ARequestLeftWithoutAnOutcomeBreaksLiveness)
{
    ScenarioSession session;
    session.set_base(game);
    ASSERT_TRUE(session.execute("game ."));
    ASSERT_TRUE(session.execute("expect invariants"));
    // A flow that never ends its request, as the main menu's did when the scene was left under its probe.
    session.simulation().trace().begin_request("MainMenu", AdSystem::Placement, {});
    // The request is still within its limit after 100, and the further 30 takes it past, so the
    // limit lies between 100 and 130.
    ASSERT_TRUE(session.execute("wait 100"));
    auto did = session.execute("wait 30");
    ASSERT_FALSE(did);
    EXPECT_NE(did.error().find("invariant \"liveness\" failed"), std::string::npos) << did.error();
    EXPECT_NE(did.error().find("(MainMenu) begun at"), std::string::npos) << did.error();
}

TEST(Invariants, AnOwnedGunNobodyBoughtBreaksTheGunsRule)
{
    ScenarioSession session;
    session.set_base(game);
    ASSERT_TRUE(session.execute("game ."));
    ASSERT_TRUE(session.execute("expect invariants"));
    // [0 3] as the typed array encoding stores it, written past the game.
    (void)session.simulation().prefs().set_string("PurchasedItem", "AQAAAAADAAAA");
    // The same command passed a moment ago, so it has to look at the store afresh each time.
    auto did = session.execute("expect invariants");
    ASSERT_FALSE(did);
    EXPECT_NE(did.error().find("invariant \"guns\" failed"), std::string::npos) << did.error();
}

// Seen from /g/out the game is ../game, so both the game folder and the served file are rewritten.
// The served address and the quoted press are not file paths and must stay as they were. Line
// breaks inside the searched text make sure whole lines match.
TEST(Shrinker, TheReproducerNamesTheGameFromItsOwnFolder)
{
    auto text = reproducer_text({ "game .", "serve /docs/a.json file docs/adconfig.json", "press \"A B/C\"" },
        "/g/game", "/g/out", 12, InvariantViolation { "coins", "frame 3, 1 s: x" });
    EXPECT_NE(text.find("seed 12: invariant \"coins\" failed"), std::string::npos);
    EXPECT_NE(text.find("\ngame ../game\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nserve /docs/a.json file ../game/docs/adconfig.json\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\npress \"A B/C\"\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nexpect invariants\n"));
}

TEST(ExploreWeights, ASettingsFileOverridesTheDefaults)
{
    auto file = fs::temp_directory_path() / "pitstop-weights-test.txt";
    struct Case {
        const char* text;
        const char* error; // empty: read
    };
    const Case cases[] = {
        { "press 5 # fewer presses\nrestart 0\nlongest-wait 2.5\nodd-pictures 7\n", "" },
        { "pres 5\n", ":1: unknown weight \"pres\"" },
        { "\nwait -1\n", ":2: a weight is a whole number" },
        { "wait\n", ":1: expected: NAME WEIGHT" },
        { "longest-wait 0\n", ":1: longest-wait takes seconds" },
    };
    for (const auto& c : cases) {
        // The stream is a temporary, so the file is closed and complete before it is read back;
        // opening it again empties it for the next case.
        std::ofstream(file) << c.text;
        auto weights = read_explore_weights(file);
        if (*c.error) {
            ASSERT_FALSE(weights) << c.text;
            EXPECT_NE(weights.error().find(c.error), std::string::npos) << weights.error();
        } else {
            ASSERT_TRUE(weights) << weights.error();
            // These values belong to the one case without an error; another accepted case would
            // need expectations of its own.
            EXPECT_EQ(weights->press, 5);
            EXPECT_EQ(weights->restart, 0);
            EXPECT_EQ(weights->longest_wait, 2.5);
            EXPECT_EQ(weights->odd_pictures, 7);
            // The file does not mention wait, so its default must survive.
            EXPECT_EQ(weights->wait, ExploreWeights {}.wait);
        }
    }
    fs::remove(file);
}

}
}

namespace pitstop {
namespace {

// The same folder as game above. It needs another name because reopening the unnamed namespace in
// one source file continues the same one, and a second game would be a redefinition.
const std::filesystem::path bundled_game = std::filesystem::path(PITSTOP_SOURCE_DIR) / "game";

// Marks all reachable branches but one as reached and adds a name that is not in the list. The
// missing one must show as unreached, and the stranger must be reported without raising the
// reached count, or the sum below would not hold.
TEST(Coverage, ReportsTheUnreachedAndTheUnlistedBranches)
{
    std::map<std::string, std::int64_t> reached;
    // A non-empty unreachable text is the reason a branch cannot be reached; such branches are
    // left out here and the report prints them with that reason.
    for (const auto& b : known_branches())
        if (b.unreachable.empty() && b.name != "ad Pause: shown unity")
            reached[std::string(b.name)] = 1;
    reached["ad Nowhere: shown admob"] = 2;
    auto f = coverage_figures(reached);
    EXPECT_EQ(f.reached + 1, f.reachable);
    EXPECT_EQ(f.unreached, std::vector<std::string> { "ad Pause: shown unity" });
    EXPECT_EQ(f.unlisted, std::vector<std::string> { "ad Nowhere: shown admob" });
    auto report = coverage_report(reached);
    EXPECT_NE(report.find("coverage: unreached: ad Pause: shown unity\n"), std::string::npos) << report;
    EXPECT_NE(report.find("coverage: reached, not in the list: ad Nowhere: shown admob\n"), std::string::npos);
    EXPECT_NE(report.find("coverage: unreachable: store: tier 1 counted (tier 1 needs one video"), std::string::npos);
}

// Ties the names recorded during play to the known list: a branch renamed in one place only would
// fail here, provided this session reaches it.
TEST(Coverage, ASessionRecordsTheBranchesItReached)
{
    ExploreOptions options { .game = bundled_game, .minutes = 2 };
    auto result = explore_session(3, options);
    EXPECT_FALSE(result.violation);
    EXPECT_FALSE(result.branches.empty());
    for (const auto& branch : result.branches)
        EXPECT_TRUE(std::any_of(known_branches().begin(), known_branches().end(),
            [&](const KnownBranch& b) { return b.name == branch; })) << branch;
}

}
}
