// The command line's shared rules, command by command: --help, --version, refusals with exit 2 that name what
// is wrong, lookups that fail with exit 1, and suggestions for mistyped words.

#include <pitstop/cli/AdConfigCommand.h>
#include <pitstop/cli/ChartboostSettingsCommand.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/DemoCommand.h>
#include <pitstop/cli/ExploreCommand.h>
#include <pitstop/cli/InspectCommand.h>
#include <pitstop/cli/LiveCommand.h>
#include <pitstop/cli/PrefsStoreCommand.h>
#include <pitstop/cli/RunCommand.h>
#include <pitstop/cli/TreeCommand.h>
#include <pitstop/cli/TypesCommand.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/scene/GameRegistration.h>

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pitstop {
namespace {

using CommandFn = int (*)(std::span<const std::string>, std::ostream&, std::ostream&);

struct Outcome {
    int status;
    std::string out, err;
};

// Runs one command in process, with no shell or child, and captures both streams. The arguments
// are those after the command's own word, as the vector converts to the span the command takes.
Outcome call(CommandFn command, std::vector<std::string> args)
{
    std::ostringstream out, err;
    int status = command(args, out, err);
    return { status, out.str(), err.str() };
}

// An absolute path built from the source folder, so the tests do not depend on the directory they
// are started in.
const std::string store_game = PITSTOP_SOURCE_DIR "/tests/scenarios/store/game";

// One refused command line and what must come of it. It is the parameter of the Refused tests.
struct Refusal {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    CommandFn command;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> said; // each on the error stream
};

class Refused : public testing::TestWithParam<Refusal> {};

// Holds for every row: the expected status, an empty standard output so that a caller reading it
// gets nothing from a refused command, and each expected fragment somewhere in the error text.
TEST_P(Refused, ExitsWithItsStatusAndSaysWhy)
{
    const auto& c = GetParam();
    auto r = call(c.command, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    // Fragments are found anywhere in the text. A row that gives a whole message with its newline
    // fixes the wording, while a row that gives only an option's name leaves the wording free.
    for (const auto& s : c.said)
        EXPECT_NE(r.err.find(s), std::string::npos) << "missing \"" << s << "\" in:\n" << r.err;
}

// Status 1 is for the two lookups that find nothing, an unknown type and an unknown scene; the
// other rows expect 2. Several values sit just past a limit: 18446744073709551616 is one more than
// the largest 64-bit unsigned number, and shard 3/3 fails because indexes run from 0 to 2. 1e400
// exceeds the largest double and must be reported as out of range, whereas a typed "inf" is called
// not finite. In "-5-3" the leading minus belongs to the first number, so the message names "-5"
// and not an empty start.
INSTANTIATE_TEST_SUITE_P(Commands, Refused,
    testing::Values(
        Refusal { "live_net_choice", run_live_command, { "--game", "g", "--scene", "s", "--net", "wifi2" }, 2,
            { "pitstop live: --net: \"wifi2\" is not one of none, carrier, wifi\n" } },
        Refusal { "live_missing_value", run_live_command, { "--scene", "s", "--game" }, 2, { "--game" } },
        Refusal { "live_required", run_live_command, { "--game", "g" }, 2, { "--scene" } },
        Refusal { "live_seconds_nan", run_live_command, { "--game", store_game, "--scene", "Boot", "--seconds", "nan" },
            2, { "--seconds", "\"nan\"" } },
        Refusal { "live_seconds_negative", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--seconds", "-5" }, 2, { "--seconds", "\"-5\"" } },
        Refusal { "live_seconds_suffix", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--seconds", "1abc" }, 2, { "--seconds", "\"1abc\"" } },
        Refusal { "live_seconds_infinite", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--seconds", "inf" }, 2,
            { "pitstop live: --seconds: \"inf\" is not a finite number\n" } },
        Refusal { "live_seconds_zero", run_live_command, { "--game", store_game, "--scene", "Boot", "--seconds", "0" },
            2, { "pitstop live: --seconds: \"0\" is out of range: it must be above 0\n" } },
        Refusal { "live_seconds_past_double", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--seconds", "1e400" }, 2,
            { "--seconds: \"1e400\" is out of range: the most allowed is 1.7976931348623157e+308\n" } },
        Refusal { "live_seconds_blank", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--seconds", " 1" }, 2, { "--seconds: \" 1\" is not a number" } },
        Refusal { "live_seconds_twice", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--seconds", "1", "--seconds", "2" }, 2,
            { "pitstop live: --seconds given twice; give it once\n" } },
        Refusal { "live_scene_twice", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--scene", "Boot" }, 2, { "pitstop live: --scene given twice" } },
        Refusal { "live_server_and_serve", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--server", "http://x", "--serve", "." }, 2,
            { "--server", "--serve" } },
        Refusal { "live_unknown_option", run_live_command, { "--game", "g", "--scene", "s", "--nte", "none" }, 2,
            { "\"--nte\"", "did you mean \"--net\"" } },
        Refusal { "live_serve_not_a_folder", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--serve", store_game + "/scenes.json" }, 2,
            { "--serve", "not a folder" } },
        Refusal { "live_sdk_file_wrong_line", run_live_command,
            { "--game", store_game, "--scene", "Boot", "--sdk", store_game + "/scenes.json" }, 2,
            { "scenes.json:1:" } },
        Refusal { "run_no_file", run_run_command, {}, 2, { "FILE" } },
        Refusal { "run_trace_two_files", run_run_command, { "--trace", "t.json", "a.scn", "b.scn" }, 2,
            { "--trace", "one scenario" } },
        Refusal { "run_flag_given_a_value", run_run_command, { "--quiet=maybe", "a.scn" }, 2,
            { "pitstop run: --quiet: \"maybe\" is not a value it takes\n" } },
        Refusal { "inspect_scenario_is_a_folder", run_inspect_command, { "--scenario", PITSTOP_SOURCE_DIR }, 2,
            { std::string("pitstop inspect: --scenario: ") + PITSTOP_SOURCE_DIR + " is a folder, not a file\n" } },
        Refusal { "run_unknown_option", run_run_command, { "--quite", "a.scn" }, 2, { "did you mean \"--quiet\"" } },
        Refusal { "demo_stray_word", run_demo_command, { "extra" }, 2, { "\"extra\"" } },
        Refusal { "demo_missing_value", run_demo_command, { "--data" }, 2, { "--data" } },
        Refusal { "adconfig_unknown_word", run_adconfig_command, { "encdoe" }, 2, { "did you mean \"encode\"" } },
        Refusal { "adconfig_no_word", run_adconfig_command, {}, 2, { "encode", "decode", "constants" } },
        Refusal { "adconfig_first_choice", run_adconfig_command,
            { "encode", "--bundle", "b", "--unity", "1", "--banner", "x", "--interstitial", "x", "--rewarded", "x",
                "--app", "x", "--banner-first", "both" },
            2, { "--banner-first", "admob", "unity" } },
        Refusal { "prefs_unknown_word", run_prefs_store_command, { "--store", "x.sqlite", "gett", "k" }, 2,
            { "did you mean \"get\"" } },
        Refusal { "prefs_store_twice", run_prefs_store_command, { "--store", "a", "--store", "b", "dump" }, 2,
            { "pitstop prefs: --store given twice; give it once\n" } },
        Refusal { "prefs_no_store", run_prefs_store_command, { "dump" }, 2, { "--store" } },
        Refusal { "chartboost_one_file", run_chartboost_settings_command, { "scene.json" }, 2, { "SETTINGS_FILE" } },
        Refusal { "types_unknown", run_types_command, { "Stor" }, 1, { "\"Stor\"", "did you mean \"Store\"" } },
        Refusal { "tree_unknown_scene", run_tree_command, { "--game", store_game, "Stroe" }, 1,
            { "\"Stroe\"", "did you mean \"Store\"" } },
        Refusal { "tree_no_game_folder", run_tree_command, { "--game", "/nonexistent/game", "Boot" }, 2,
            { "/nonexistent/game" } },
        Refusal { "tree_no_scene", run_tree_command, { "--game", store_game }, 2, { "SCENE" } },
        Refusal { "inspect_port_range", run_inspect_command, { "--port", "70000" }, 2,
            { "pitstop inspect: --port: \"70000\" is out of range: allowed are 0 to 65535\n" } },
        Refusal { "inspect_port_fraction", run_inspect_command, { "--port", "80.5" }, 2,
            { "pitstop inspect: --port: \"80.5\" is not a whole number\n" } },
        Refusal { "inspect_port_word", run_inspect_command, { "--port", "http" }, 2,
            { "pitstop inspect: --port: \"http\" is not a number\n" } },
        Refusal { "inspect_no_game_folder", run_inspect_command, { "--game", "/nonexistent/game" }, 2,
            { "pitstop inspect: --game: there is no folder /nonexistent/game\n" } },
        Refusal { "explore_minutes_nan", run_explore_command, { "--minutes", "nan" }, 2,
            { "pitstop explore: --minutes: \"nan\" is not a number\n" } },
        Refusal { "explore_minutes_range", run_explore_command, { "--minutes", "2000" }, 2,
            { "pitstop explore: --minutes: \"2000\" is out of range: allowed are 0.001 to 1440\n" } },
        Refusal { "explore_budget_nan", run_explore_command, { "--budget-seconds", "nan" }, 2,
            { "pitstop explore: --budget-seconds: \"nan\" is not a number\n" } },
        Refusal { "explore_budget_negative", run_explore_command, { "--budget-seconds", "-1" }, 2,
            { "pitstop explore: --budget-seconds: \"-1\" is out of range: it must be above 0\n" } },
        Refusal { "explore_budget_infinite", run_explore_command, { "--budget-seconds", "inf" }, 2,
            { "pitstop explore: --budget-seconds: \"inf\" is not a finite number\n" } },
        Refusal { "explore_jobs_fraction", run_explore_command, { "--jobs", "1.5" }, 2,
            { "pitstop explore: --jobs: \"1.5\" is not a whole number\n" } },
        Refusal { "explore_jobs_range", run_explore_command, { "--jobs", "0" }, 2,
            { "pitstop explore: --jobs: \"0\" is out of range: allowed are 1 to 1024\n" } },
        Refusal { "explore_jobs_missing", run_explore_command, { "--jobs" }, 2,
            { "pitstop explore: --jobs needs a value\n" } },
        Refusal { "explore_seeds_twice", run_explore_command, { "--seeds", "1-2", "--seeds", "3-4" }, 2,
            { "pitstop explore: --seeds given twice; give it once\n" } },
        Refusal { "explore_seeds_reversed", run_explore_command, { "--seeds", "5-3" }, 2,
            { "pitstop explore: --seeds: A-B needs A <= B, not \"5-3\"\n" } },
        Refusal { "explore_seeds_fraction", run_explore_command, { "--seeds", "1-2.5" }, 2,
            { "pitstop explore: --seeds: \"2.5\" is not a whole number\n" } },
        Refusal { "explore_seeds_past_64_bits", run_explore_command, { "--seeds", "1-18446744073709551616" }, 2,
            { "pitstop explore: --seeds: \"18446744073709551616\" is out of range: the most allowed is 18446744073709551615\n" } },
        Refusal { "explore_seeds_negative", run_explore_command, { "--seeds", "-5-3" }, 2,
            { "pitstop explore: --seeds: \"-5\" is out of range: the least allowed is 0\n" } },
        Refusal { "explore_shard_outside", run_explore_command, { "--shard", "3/3" }, 2,
            { "pitstop explore: --shard: I: \"3\" is out of range: allowed are 0 to 2\n" } },
        Refusal { "explore_shard_form", run_explore_command, { "--shard", "3" }, 2,
            { "pitstop explore: --shard: takes I/N, not \"3\"\n" } },
        Refusal { "inspect_unknown_option", run_inspect_command, { "--tokn", "x" }, 2, { "did you mean \"--token\"" } }),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// One command and the texts its help must contain. The name serves as the test's name and follows
// the same rules as in Refusal.
struct Help {
    const char* name;
    CommandFn command;
    // Not only options: operands such as SCENE_FILE, a default value such as live-data and a list
    // of choices such as none,carrier,wifi are looked for as well.
    std::vector<std::string> listed;
};

class HelpOf : public testing::TestWithParam<Help> {};

// Asking for help is a success, so the text belongs on standard output, with status 0 and an empty
// error stream. The commands are called without their required arguments, so --help and --version
// must be answered before those are checked.
TEST_P(HelpOf, ListsItsOptionsAndWords)
{
    const auto& c = GetParam();
    auto r = call(c.command, { "--help" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const auto& l : c.listed)
        EXPECT_NE(r.out.find(l), std::string::npos) << "missing \"" << l << "\" in:\n" << r.out;
    // Every command answers with the same version text as the program itself, followed by one
    // newline.
    auto version = call(c.command, { "--version" });
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, version_text() + "\n");
}

// A new option does not fail these tests by being absent from the table; add it here to have its
// place in the help checked.
INSTANTIATE_TEST_SUITE_P(Commands, HelpOf,
    testing::Values(Help { "run", run_run_command, { "--game", "--real-http", "--quiet", "--summary", "--trace" } },
        Help { "demo", run_demo_command, { "--data", "--journal", "--simulated-http", "--trace" } },
        Help { "live", run_live_command,
            { "--game", "--scene", "--data", "live-data", "--remote", "--server", "--serve", "--sdk", "--app",
                "--net", "none,carrier,wifi", "--seconds", "--trace" } },
        Help { "adconfig", run_adconfig_command, { "encode", "document", "decode", "constants" } },
        Help { "chartboost_settings", run_chartboost_settings_command, { "SCENE_FILE", "SETTINGS_FILE" } },
        Help { "types", run_types_command, { "TYPE" } },
        Help { "tree", run_tree_command, { "--game", "SCENE" } },
        Help { "inspect", run_inspect_command, { "--game", "--scene", "--scenario", "--port", "--token", "--data" } }),
    [](const testing::TestParamInfo<Help>& info) { return info.param.name; });

// The prefs command has many words whose names begin alike, so this test checks that each has a
// line of its own and not merely that its letters occur somewhere.
TEST(PrefsHelp, ListsEveryWordOnItsOwnLine)
{
    auto r = call(run_prefs_store_command, { "--help" });
    EXPECT_EQ(r.status, 0);
    for (const char* word : { "dump", "dump-json", "get", "set", "delete", "set-bool", "get-long", "set-vector3",
             "set-int-array", "get-color-array", "type" }) {
        // The newline and two spaces fix the start of the line and the trailing space fixes the
        // end of the word. Without that space "get" would be satisfied by the line for "get-long",
        // and "dump" by "dump-json".
        auto at = r.out.find("\n  " + std::string(word) + " ");
        EXPECT_NE(at, std::string::npos) << word << "\n" << r.out;
    }
}

// With --help after a word, the help must cover that word's own options, including the choices an
// option takes, and the word's required options may be left out.
TEST(AdConfigHelp, OfAWordListsItsOptions)
{
    auto r = call(run_adconfig_command, { "encode", "--help" });
    EXPECT_EQ(r.status, 0);
    for (const char* option : { "--bundle", "--unity", "--static-first", "admob,unity" })
        EXPECT_NE(r.out.find(option), std::string::npos) << option << "\n" << r.out;
}

// Needs a build made in a git checkout: the version text must carry a commit, and the placeholder
// "unknown" counts as a failure.
TEST(Version, NamesTheCommit)
{
    EXPECT_NE(version_text().find("(commit "), std::string::npos);
    EXPECT_EQ(version_text().find("(commit unknown)"), std::string::npos) << "built outside a git checkout?";
}

// The seeds are played as they come: a range no list would fit in ends at the budget like any other.
TEST(Explore, AWideSeedRangeEndsAtTheBudget)
{
    // The range holds about a hundred billion seeds, so storing them in a list first would exhaust
    // memory or time. The budget of 0.2 seconds ends the run long before the range does, and that
    // early end is still status 0.
    auto r = call(run_explore_command, { "--game", PITSTOP_SOURCE_DIR "/game", "--seeds", "1-99999999999",
                                           "--budget-seconds", "0.2", "--minutes", "0.01", "--jobs", "1" });
    EXPECT_EQ(r.status, 0) << r.err;
    // The number after the slash is the size of the whole range, 99999999999 - 1 + 1, and not how
    // many seeds were played, which depends on the machine and is left unchecked.
    EXPECT_NE(r.err.find("/99999999999 seeds, "), std::string::npos) << r.err;
    // The leading space matters: without it "10 violations" would also match.
    EXPECT_NE(r.err.find(" 0 violations\n"), std::string::npos) << r.err;
}

// Without an argument the command lists the types, one to a line; with a type's name it prints
// that type's fields and operations. The expected lines include their indentation and the two
// spaces between columns, so a change of layout fails here as well as a change in the types.
TEST(Types, ListsEveryTypeAndOneInFull)
{
    auto all = call(run_types_command, {});
    EXPECT_EQ(all.status, 0) << all.err;
    // The name must start a line and be followed by two spaces and a parenthesis, so "Store"
    // cannot be satisfied by a longer name that contains it. The newline in front also means that
    // some line has to come before each of these types.
    for (const char* type : { "AdsCallerGT", "Store", "Button", "SelfCrossPromotionHandler" })
        EXPECT_NE(all.out.find("\n" + std::string(type) + "  ("), std::string::npos) << type;
    auto caller = call(run_types_command, { "AdsCallerGT" });
    EXPECT_EQ(caller.status, 0) << caller.err;
    // The samples cover different kinds of line: a plain field, an enum with its members on a
    // further line, a field marked as read-only state, and operations with and without a
    // parameter. AdCallMnager is the name the command has to print, so the spelling must stay as
    // it is.
    for (const char* line : { "    enabled  bool  default true\n", "    adLocation  enum  default \"MainMenu\"\n",
             "      members: MainMenu Selection Pause GameEnd\n", "    count  int  default 0  (state, read only)\n",
             "    ShowPauseAd()\n", "    AdCallMnager(int)\n" })
        EXPECT_NE(caller.out.find(line), std::string::npos) << line << caller.out;
    // A list field shows the type of its elements and an empty default as [].
    auto store = call(run_types_command, { "Store" });
    EXPECT_NE(store.out.find("    price  list of int  default []\n"), std::string::npos) << store.out;
    EXPECT_NE(store.out.find("    SelectedGun(int)\n"), std::string::npos) << store.out;
}

// Each type in full, through the program: a field whose reading needs the run's services (GameData's balance,
// the dispatcher's stored identifiers) reads what a fresh install holds, and nothing crashes.
TEST(Types, EveryRegisteredTypePrintsInFull)
{
    // The registry is filled here only to learn the names, so a newly registered type is covered
    // without a change to this test.
    Registry registry;
    register_game_components(registry);
    for (const auto* type : registry.all()) {
        // Each type gets its own process. A crash while a field is read then shows as a bad status
        // for that type, and the loop goes on to the others.
        auto r = testing_cli::run_program("types " + type->name);
        EXPECT_EQ(r.status, 0) << type->name << "\n" << r.out << r.err;
        // The output must begin with exactly this name and the fields heading; the operations
        // heading is then only required to be present, since some types may have nothing to list
        // under it.
        EXPECT_TRUE(r.out.starts_with(type->name + "\n  fields:\n")) << r.out;
        EXPECT_NE(r.out.find("\n  operations:"), std::string::npos) << r.out;
    }
    // These two calls run in the test process and check the defaults themselves: a balance of 0
    // and a flag of false, both marked as state.
    auto data = call(run_types_command, { "GameData" });
    EXPECT_NE(data.out.find("    coins  value  default 0  (state, read only)\n"), std::string::npos) << data.out;
    auto dispatcher = call(run_types_command, { "AdsCallingManager" });
    EXPECT_NE(dispatcher.out.find("    IdsFoundCheck  value  default false  (state, read only)\n"), std::string::npos)
        << dispatcher.out;
}

// Each level of the hierarchy adds two spaces: Canvas has none, MainControl two, FreeCoins four
// and Pistol six. Components follow the name in brackets, separated by commas, and an inactive
// object is marked before them.
TEST(Tree, PrintsTheObjectsIndentedWithTheirComponents)
{
    auto r = call(run_tree_command, { "--game", store_game, "Store" });
    EXPECT_EQ(r.status, 0) << r.err;
    // Each expected line carries a newline on both sides, so neither its indentation nor its end
    // can differ. A newline is put in front of the output so that the very first line can match
    // too.
    for (const char* line : { "\nCanvas\n", "\n  MainControl\n", "\n    FreeCoins  [Button]\n",
             "\n  GunStore (inactive)  [Store]\n", "\n      Pistol  [Image, Button]\n" })
        EXPECT_NE(("\n" + r.out).find(line), std::string::npos) << line << r.out;
}

// The program itself: the word before any command.
testing_cli::ProgramRun pitstop(const std::string& args) { return testing_cli::run_program(args); }

// Runs the built program, because the choice of a command by its first word happens outside the
// command functions that the other tests call directly.
TEST(Program, HelpVersionAndMistypedCommands)
{
    auto help = pitstop("--help");
    EXPECT_EQ(help.status, 0);
    // Each command must start an indented line of the help and be followed by a space, so the word
    // "run" inside some description does not count.
    for (const char* c : { "run", "demo", "live", "explore", "prefs", "adconfig", "chartboost-settings", "types", "tree", "inspect" })
        EXPECT_NE(help.out.find("\n  " + std::string(c) + " "), std::string::npos) << c << "\n" << help.out;
    auto version = pitstop("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, version_text() + "\n");
    // The mistyped word is refused before its argument matters: x.scn is not expected to exist,
    // and the error must suggest the nearest command.
    auto typo = pitstop("rnu x.scn");
    EXPECT_EQ(typo.status, 2);
    EXPECT_NE(typo.err.find("did you mean \"run\""), std::string::npos) << typo.err;
    // No command at all is a usage error and not a request for help: status 2, with the available
    // commands listed on the error stream.
    auto none = pitstop("");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("run, demo, live"), std::string::npos) << none.err;
}

}
}
