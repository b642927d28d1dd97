// The API's commands read files only inside the game folder.

#include <pitstop/inspector/CommandFiles.h>

#include <gtest/gtest.h>

#include <fstream>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

// Lays out a game folder with things just outside it that a careless check would let through: a
// secret beside it, a link inside that leads to the secret, and a sibling folder whose name begins
// with the game folder's.
class CommandFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart; the removal below
        // clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("pitstop-files-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "game" / "docs");
        std::ofstream(root_ / "game" / "docs" / "a.json") << "{}";
        std::ofstream(root_ / "secret.txt") << "secret";
        fs::create_symlink(root_ / "secret.txt", root_ / "game" / "docs" / "link.json");
        fs::create_directories(root_ / "game-other");
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the linked folders
    // made by the tests cannot lead it astray.
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(CommandFilesTest, OnlyFilesInsideTheGameFolderPass)
{
    struct Case {
        std::vector<std::string> words;
        bool allowed;
    };
    // The same word can be a path or plain text depending on the command: "../secret.txt" passes
    // after "text" and fails after "file". Allowed paths need not exist, as a.json is never made
    // in the game folder. "docs/../../secret.txt" climbs from docs to the game folder and then out
    // of it, so looking at the start of the path is not enough.
    std::vector<Case> cases {
        { { "serve", "/a", "file", "docs/a.json" }, true },
        { { "serve", "/a", "status", "404", "after", "1", "template", "docs/a.json" }, true },
        { { "serve", "/a", "text", "../secret.txt" }, true }, // a body, not a file
        { { "serve", "/a", "file", "../secret.txt" }, false },
        { { "serve", "/a", "status", "200", "file", "/etc/hostname" }, false },
        { { "serve", "/a", "file", "docs/../../secret.txt" }, false },
        { { "serve", "/a", "file", "docs/link.json" }, false }, // a link out of the folder
        { { "serve", "/a", "file", "../game-other/x" }, false }, // a sibling sharing the name's start
        { { "file", "copy", "a.json", "docs/a.json" }, true },
        { { "file", "copy", "a.json", "../secret.txt" }, false },
        { { "expect", "file", "a.json", "same", "../secret.txt" }, false },
        { { "expect", "file", "a.json", "text", "../secret.txt" }, true },
        { { "game", "." }, false },
        { { "press", "../Canvas" }, true },
    };
    for (const auto& c : cases) {
        auto command = parse_scenario_command(c.words);
        // Each command must parse, including the refused ones, so a refusal below can only come
        // from check_inside. The assertion also guards the dereference of command.
        ASSERT_TRUE(command) << join_scenario_words(c.words) << ": " << command.error();
        auto result = check_inside(root_ / "game", ScenarioCommand { 1, c.words, *command });
        EXPECT_EQ(result.ok(), c.allowed) << join_scenario_words(c.words) << ": " << (result ? "" : result.error());
    }
}

// An include is followed into the file it names, and the commands found there are checked in turn,
// at any depth used here.
TEST_F(CommandFilesTest, IncludedFilesAreHeldToTheSameRule)
{
    auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << text;
    };
    write("outside/out.scn", "pref set coins int 1\n");
    // Paths count from the folder of the file that holds them: from game/sub, "../docs/a.json" is
    // game/docs/a.json and allowed, while from game itself it would lie outside.
    write("game/sub/inner.scn", "serve /a file ../docs/a.json\ninclude deeper.scn\n");
    write("game/sub/deeper.scn", "# nothing outside\nphase deep\n");
    // Including one file twice is no cycle and must pass.
    write("game/ok.scn", "include sub/inner.scn\ninclude sub/inner.scn\n");
    write("game/loop.scn", "include loop.scn\n"); // the parser reports the cycle when it runs
    write("game/escape.scn", "include ../outside/out.scn\n");
    write("game/copy.scn", "phase a\nfile copy x.txt ../secret.txt\n");
    write("game/switch.scn", "game ..\n");
    write("game/sub/nested.scn", "include ../../outside/out.scn\n");
    // The first include is harmless and the second is not, so the check has to go on after a file
    // that passes. The refusal names nested.scn, where the bad line stands, not nest.scn.
    write("game/nest.scn", "include sub/inner.scn\ninclude sub/nested.scn\n");
    write("game/linked.scn", "serve /a file docs/link.json\n");
    write("game/broken.scn", "presss x\n");
    // Names are taken from the folder the name says, as the parser takes them: through the link, "../" is
    // the game folder's parent.
    write("game/sub/real.scn", "include ../out.scn\n");
    write("out.scn", "phase out\n");
    // A file of this name exists in both folders, so taking the wrong base folder changes the
    // verdict instead of ending in a missing file.
    write("game/out.scn", "phase in\n");
    fs::create_symlink(root_ / "game" / "sub" / "real.scn", root_ / "game" / "link.scn");
    // A folder linked into itself gives ever longer names for one file.
    write("game/d/x.scn", "include loop/x.scn\n");
    // Each round adds one "loop/": d/loop/x.scn, then d/loop/loop/x.scn. No name ever repeats, so
    // comparing names cannot end this; it must end in a refusal, unlike loop.scn, which names
    // itself and passes.
    fs::create_symlink(root_ / "game" / "d", root_ / "game" / "d" / "loop");
    struct Case {
        std::string file;
        const char* refusal; // nullptr: allowed
    };
    for (const auto& c : std::vector<Case> {
             { "ok.scn", nullptr },
             { "loop.scn", nullptr },
             { "escape.scn", "escape.scn:1: ../outside/out.scn: outside the game folder" },
             { "copy.scn", "copy.scn:2: ../secret.txt: outside the game folder" },
             { "switch.scn", "switch.scn:1: the game folder is chosen when the inspector starts" },
             { "nest.scn", "nested.scn:1: ../../outside/out.scn: outside the game folder" },
             { "linked.scn", "linked.scn:1: docs/link.json: outside the game folder" },
             { "broken.scn", "broken.scn:1: unknown command" },
             { "missing.scn", "missing.scn" },
             { "link.scn", "link.scn:1: ../out.scn: outside the game folder" },
             { "sub/real.scn", nullptr }, // the same file by its own name includes sub/../out.scn
             { "d/x.scn", "x.scn" },
         }) {
        std::vector<std::string> words { "include", c.file };
        auto result = check_inside(root_ / "game", ScenarioCommand { 1, words, *parse_scenario_command(words) });
        EXPECT_EQ(result.ok(), c.refusal == nullptr) << c.file << ": " << (result ? "" : result.error());
        // The refusal is searched for as a part of the error, since the message may hold more
        // around it. The test of result avoids asking for an error when the check wrongly passed.
        if (c.refusal && !result)
            EXPECT_NE(result.error().find(c.refusal), std::string::npos) << result.error();
    }
}

TEST_F(CommandFilesTest, RecordedFilesAreAbsoluteAndWordsQuoted)
{
    // Only the file word, at index 3, is made absolute. The served path "/a b" also starts with a
    // slash but is no file, so it stays as it is.
    auto words = with_absolute_files(root_ / "game", { "serve", "/a b", "file", "docs/a.json" });
    EXPECT_EQ(words[3], (root_ / "game" / "docs" / "a.json").string());
    EXPECT_EQ(words[1], "/a b");
    // A command the word list knows before the parser's list of files does.
    EXPECT_EQ(command_file_words({ "include", "../shared.scn" }), std::vector<std::size_t> { 1 });
    // Words are quoted only where they would otherwise read back differently: a space would split
    // the word, "#" would start a comment and an empty word would vanish. Inner quotes get a
    // backslash, and "press" stays bare.
    EXPECT_EQ(join_scenario_words({ "press", "A B/C", "say \"hi\"", "#x", "" }), R"(press "A B/C" "say \"hi\"" "#x" "")");
}

}
}
