/*
 * Checks the command that copies the chartboostId and chartboostSignature of a scene's AdsIds_GT
 * component into a JSON settings file as androidAppId and androidAppSignature. Each test writes a
 * scene and a settings file into a temporary folder held by Files, calls the command in process
 * through run, then reads the settings back with slurp. Successful runs must keep the other
 * members, their order and the file's permissions. Refused runs must give an error text and leave
 * the settings file's bytes alone, with status 1 when the scene lacks usable ids and 2 when an
 * input cannot be accepted at all.
 */
#include <pitstop/cli/ChartboostSettingsCommand.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Owns the temporary folder: made on construction, removed with its contents on destruction. The
// name depends only on the process id, so two objects alive at once would share one folder and the
// first to go would delete the other's files. The tests therefore keep one at a time.
struct Files {
    fs::path dir = fs::temp_directory_path() / ("pitstop-cb-" + std::to_string(::getpid()));
    Files() { fs::create_directories(dir); }
    ~Files() { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed when the statement ends, so the file is complete before
        // its path is returned.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

// Returns the exit status and replaces err with the error stream's text; what the command prints
// on its output is dropped.
int run(std::vector<std::string> args, std::string& err)
{
    std::ostringstream out, e;
    int status = pitstop::run_chartboost_settings_command(args, out, e);
    err = e.str();
    return status;
}

}

TEST(ChartboostSettingsCommand, WritesTheScenesIdsAndKeepsTheFilesOtherMembers)
{
    Files f;
    // The component sits on a child of the first object, so the command has to descend into
    // children to find it.
    auto scene = f.write("StartUp.json",
        R"({"objects":[{"name":"Ads","children":[{"name":"Ids","components":[{"type":"AdsIds_GT",)"
        R"("chartboostId":"cb-id","chartboostSignature":"cb-sig"}]}]}]})");
    auto settings = f.write("settings.json", R"({"iosAppId":"keep"})");
    std::string err;
    ASSERT_EQ(run({ scene.string(), settings.string() }, err), 0) << err;
    auto j = nlohmann::json::parse(slurp(settings));
    EXPECT_EQ(j["androidAppId"], "cb-id");
    EXPECT_EQ(j["androidAppSignature"], "cb-sig");
    EXPECT_EQ(j["iosAppId"], "keep");
}

TEST(ChartboostSettingsCommand, RefusesScenesWithoutTheIdsAndLeavesTheFile)
{
    struct Case {
        const char* scene;
        int status;
    };
    // The first scene has no AdsIds_GT component and the second has a number where the id should
    // be a string: both parse, so the status is 1. The third is not JSON, which gives 2.
    for (auto c : { Case { R"({"objects":[{"name":"Empty"}]})", 1 },
             Case { R"({"objects":[{"name":"Ids","components":[{"type":"AdsIds_GT","chartboostId":7}]}]})", 1 },
             Case { "not json", 2 } }) {
        // A fresh folder for each case, removed at the end of the round.
        Files f;
        auto scene = f.write("S.json", c.scene);
        auto settings = f.write("settings.json", R"({"androidAppId":"old"})");
        std::string err;
        EXPECT_EQ(run({ scene.string(), settings.string() }, err), c.status) << c.scene;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(slurp(settings), R"({"androidAppId":"old"})");
    }
}

// The settings file named as the scene itself (or a link to it), or an empty path: refused before anything
// is read or written, the scene byte for byte as it was.
TEST(ChartboostSettingsCommand, RefusesTheSceneAsItsOwnSettingsFile)
{
    Files f;
    const std::string text = R"({"objects":[{"name":"Ids","components":[{"type":"AdsIds_GT",)"
                             R"("chartboostId":"cb-id","chartboostSignature":"cb-sig"}]}]})";
    auto scene = f.write("S.json", text);
    // The link's target is relative, so it resolves beside the link, inside f.dir, whatever the
    // working directory is.
    fs::create_symlink("S.json", f.dir / "link.json");
    // The same file by its own path, the same file through a link, and no path. The link shows
    // that comparing the two path strings would not be enough.
    for (const auto& settings : { scene.string(), (f.dir / "link.json").string(), std::string() }) {
        std::string err;
        EXPECT_EQ(run({ scene.string(), settings }, err), 2) << settings;
        EXPECT_NE(err.find(settings.empty() ? "the path is empty" : "is also the scene file"), std::string::npos)
            << err;
        EXPECT_EQ(slurp(scene), text);
    }
}

// Nesting that the scene walk or the writing back would follow level by level is refused before either
// recurses: exit 2, the file named, the settings file as it was.
TEST(ChartboostSettingsCommand, RefusesDeepNestingAndLeavesTheFile)
{
    const std::string ids = R"({"type":"AdsIds_GT","chartboostId":"cb-id","chartboostSignature":"cb-sig"})";
    // Builds a scene whose Ids object lies under the given number of parent objects; each parent
    // opens an object and a children array, closed again by the second loop. With 0 the Ids object
    // stands directly in the objects list.
    auto nested_scene = [&](int levels) {
        std::string text = R"({"objects":[)";
        for (int i = 0; i < levels; ++i)
            text += R"({"name":"o","children":[)";
        text += R"({"name":"Ids","components":[)" + ids + "]}";
        for (int i = 0; i < levels; ++i)
            text += "]}";
        return text + "]}";
    };
    const std::string flat_scene = nested_scene(0);
    const std::string old_settings = R"({"androidAppId":"old"})";
    // The outer object counts as a level too: 199 arrays inside it make 200 levels and are
    // accepted, 200 arrays make 201 and are refused.
    auto nested_settings = [](int levels) {
        return R"({"deep":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    struct Case {
        const char* name;
        std::string scene;
        std::string settings;
        int status;
        const char* named; // the file the error names: "scene" or "settings"
    };
    // Each input is tried at the limit, one past it and far past it while the other input stays
    // flat, so the refusal can be tied to one file. The far cases would exhaust the stack if
    // anything recursed once per level before checking the depth.
    const std::vector<Case> cases = {
        { "scene at the limit", nested_scene(200), old_settings, 0, nullptr },
        { "scene past the limit", nested_scene(201), old_settings, 2, "scene" },
        { "scene far past the limit", nested_scene(200000), old_settings, 2, "scene" },
        { "settings at the limit", flat_scene, nested_settings(199), 0, nullptr },
        { "settings past the limit", flat_scene, nested_settings(200), 2, "settings" },
        { "settings far past the limit", flat_scene, nested_settings(500000), 2, "settings" },
    };
    for (const auto& c : cases) {
        Files f;
        auto scene = f.write("S.json", c.scene);
        auto settings = f.write("settings.json", c.settings);
        std::string err;
        EXPECT_EQ(run({ scene.string(), settings.string() }, err), c.status) << c.name << ": " << err;
        // Accepted cases have no error text to examine, and their settings file has rightly
        // changed.
        if (!c.named)
            continue;
        const auto& named = std::string(c.named) == "scene" ? scene : settings;
        EXPECT_NE(err.find(named.string() + ":"), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("deeper than 200"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(slurp(settings), c.settings) << c.name;
        // Only the scene and the settings file may remain; a temporary file left behind by a
        // refused run would make the count 3.
        EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 2) << c.name;
    }
}

// A rewrite keeps the file's permissions and its members' order; the credentials keep their places, and new
// ones come last.
TEST(ChartboostSettingsCommand, KeepsTheFilesModeAndMemberOrder)
{
    Files f;
    auto scene = f.write("S.json",
        R"({"objects":[{"name":"Ids","components":[{"type":"AdsIds_GT","chartboostId":"cb-id","chartboostSignature":"cb-sig"}]}]})");
    struct Case {
        const char* settings;
        fs::perms mode;
        std::vector<std::string> order;
    };
    // In the first case androidAppId exists and keeps second place, while androidAppSignature is
    // new and goes last. The second case has neither, so both are appended, id before signature.
    // In the third only the id is new. The modes differ so that one fixed mode for rewritten files
    // could not pass.
    const std::vector<Case> cases = {
        { R"({"zeta":1,"androidAppId":"old","alpha":2})", fs::perms::owner_read | fs::perms::owner_write,
            { "zeta", "androidAppId", "alpha", "androidAppSignature" } },
        { R"({"b":1,"a":2})", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
            { "b", "a", "androidAppId", "androidAppSignature" } },
        { R"({"androidAppSignature":"s","x":[1,{"y":2}]})", fs::perms::owner_all | fs::perms::group_read,
            { "androidAppSignature", "x", "androidAppId" } },
    };
    for (const auto& c : cases) {
        // The same path is reused in every round. All the modes include owner write, so the next
        // round can open the file again, and the mode is set after writing so that it is the one
        // the command meets.
        auto settings = f.write("settings.json", c.settings);
        fs::permissions(settings, c.mode);
        std::string err;
        ASSERT_EQ(run({ scene.string(), settings.string() }, err), 0) << err;
        EXPECT_EQ(fs::status(settings).permissions(), c.mode) << c.settings;
        // ordered_json keeps members as they stand in the file; plain nlohmann::json would sort
        // the keys and hide a change of order.
        auto j = nlohmann::ordered_json::parse(slurp(settings));
        std::vector<std::string> order;
        for (const auto& [key, _] : j.items())
            order.push_back(key);
        EXPECT_EQ(order, c.order) << c.settings;
        EXPECT_EQ(j["androidAppId"], "cb-id");
    }
}
