// Building scenes from their JSON: the whole scene exists before any of it is placed, template copies are
// fresh and point into themselves, and a failed load leaves nothing behind.

#include <pitstop/base/ReadFile.h>
#include <pitstop/scene/SceneLoader.h>
#include <pitstop/scenario/ValueMatch.h>

#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/Text.h>
#include <pitstop/engine/ui/EngineTypes.h>

#include "tests/base/JsonFixtures.h"
#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pitstop {
namespace {

// Kept in the engine's globals, so Probe::on_create and the test bodies reach the same list
// through globals<Seen>().
struct Seen {
    std::vector<std::string> created; // "Object:other-state" as on_create found it
};

enum class Mood { Calm, Angry };
// The Mood argument only selects this overload; its value is unused. A scene may write just the
// names listed here, and error messages list them in this order: "(Calm, Angry)".
std::span<const EnumMember<Mood>> enum_members(Mood)
{
    // The returned span points at this array without owning it, so the array must be static; a
    // plain local would be gone once the function returns.
    static constexpr EnumMember<Mood> members[] = { { Mood::Calm, "Calm" }, { Mood::Angry, "Angry" } };
    return members;
}

// Notes, at the moment it is created, whether its reference is set and whether the object behind
// it is placed. That makes the order of linking and placing visible to the tests.
class Probe : public Component {
public:
    ObjectRef other;
    std::string note;
    Mood mood = Mood::Calm;
    void on_create() override
    {
        auto& seen = engine().globals<Seen>();
        // The empty test has to come first, since an unset reference has no object to ask.
        // "unplaced" really means not active in the hierarchy; no scene built here has an inactive
        // object, so the two agree.
        std::string state = !other ? "none" : other->active_in_hierarchy() ? "placed" : "unplaced";
        seen.created.push_back(object().name() + ":" + state);
    }
};

class SceneLoaderTest : public testing::Test {
protected:
    // The members are initialised before this body runs, so platform.setup has already been given
    // the registry while it was still empty. The types only need to be present before the first
    // build.
    SceneLoaderTest()
    {
        register_engine_types(registry);
        TypeBuilder<Probe>(registry, "Probe").field("other", &Probe::other).field("note", &Probe::note).field("mood", &Probe::mood);
        // Replaces ${server} in a scene's strings; the first test checks this through Probe's
        // note.
        loader.set_server("http://127.0.0.1:9000");
    }

    // The name only labels the text, and error lines begin with it. An empty result means the
    // scene was built.
    std::optional<std::string> build(std::string_view text) { return loader.build_text(engine, "s.json", text); }
    std::vector<std::string>& created() { return engine.globals<Seen>().created; }

    // Declaration order matters: the initialiser of engine uses registry and platform, so both
    // must stand above it. Destruction runs in reverse, so the registry outlives the platform that
    // was set up with it.
    Registry registry;
    SimPlatform platform;
    Engine& engine = fixture_started(platform, platform.setup(registry));
    SceneLoader loader;
};

TEST_F(SceneLoaderTest, ReferencesReachLaterObjectsAndRootsArePlacedInOrder)
{
    // "@B/Child" is a path from a root to an object that comes later in the text, "@A" leads back
    // to the parent, and a bare "@" leaves the reference empty. A1 finds A placed because a parent
    // is placed before its children.
    auto error = build(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "other": "@B/Child", "note": "${server}/x"}],
         "children": [{"name": "A1", "components": [{"type": "Probe", "other": "@A"}]}]},
        {"name": "B", "children": [{"name": "Child", "components": [{"type": "Probe", "other": "@"}]}]}]})");
    ASSERT_FALSE(error) << *error;
    // A's subtree is placed before B: A sees B's child set but not yet placed.
    EXPECT_EQ(created(), (std::vector<std::string> { "A:unplaced", "A1:placed", "Child:none" }));
    auto* a = engine.find("A")->get_component<Probe>();
    EXPECT_EQ(a->other.get(), engine.find("B/Child"));
    EXPECT_EQ(a->note, "http://127.0.0.1:9000/x");
}

TEST_F(SceneLoaderTest, TemplateCopiesAreFreshAndPointIntoThemselves)
{
    // "@Popup" matches no placed object and resolves to the template. The template's own
    // "@Popup/Label" starts at the template's root, not at a root of the scene.
    auto error = build(R"({"objects": [{"name": "Holder", "components": [{"type": "Probe", "other": "@Popup"}]}],
        "templates": [{"name": "Popup", "components": [{"type": "Probe", "other": "@Popup/Label"}],
                       "children": [{"name": "Label", "components": [{"type": "Text", "text": "hi"}]}]}]})");
    ASSERT_FALSE(error) << *error;
    auto* holder = engine.find("Holder")->get_component<Probe>();
    ASSERT_TRUE(holder->other);
    EXPECT_EQ(engine.find("Popup"), nullptr); // templates are not placed
    auto* copy = engine.instantiate(*holder->other);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Popup(Clone)");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(engine.find("Popup(Clone)"), copy);
    auto* label = copy->find_child("Label");
    ASSERT_NE(label, nullptr);
    // Copying must redirect the inner reference: if it still pointed at the template's Label, it
    // would differ from the label found under the copy.
    EXPECT_EQ(copy->get_component<Probe>()->other.get(), label);
    // Editing the first copy before making the second shows that the copies share no component
    // with the template: the second still reads "hi".
    label->get_component<Text>()->text = "changed";
    auto* second = engine.instantiate(*holder->other);
    EXPECT_EQ(second->find_child("Label")->get_component<Text>()->text, "hi");
}

// The error is the complete expected text, compared for equality: one line per mistake, joined by
// newlines, with none at the end.
struct BadScene {
    const char* json;
    const char* error;
};

class SceneLoaderErrors : public SceneLoaderTest, public testing::WithParamInterface<BadScene> {};

TEST_P(SceneLoaderErrors, NamesWhereAndLeavesNothing)
{
    auto error = build(GetParam().json);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, GetParam().error);
    // Some cases hold a sound object before the bad one, such as A with its Probe in the first. It
    // must neither stay as a root nor have had its on_create run.
    EXPECT_TRUE(engine.roots().empty());
    EXPECT_TRUE(created().empty());
}

// Paths start at a root, so "@Q" fails although two nested objects are called Q, and "@X/Y" fails
// because neither X has a child Y. Two roots may share the name X, and a template may share a
// root's name T; only the second template T is refused. A suggestion is expected for near misses
// such as "Prob" or "activ", not for "colour". In the last case C's mood is reported before its
// other, although the text has them the other way round.
INSTANTIATE_TEST_SUITE_P(Cases, SceneLoaderErrors,
    testing::Values(
        BadScene { R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                     {"name": "B", "components": [{"type": "Text", "text": 5}]}]})",
            "s.json: object B: member text: expected a string" },
        BadScene { R"({"objects": [{"name": "X"}, {"name": "X"},
                     {"name": "C", "components": [{"type": "Probe", "other": "@X/Y"}]}]})",
            "s.json: object C: member other: no object \"X/Y\"" },
        BadScene { R"({"objects": [{"name": "P", "children": [{"name": "Q"}]}, {"name": "R", "children": [{"name": "Q"}]},
                     {"name": "C", "components": [{"type": "Probe", "other": "@Q"}]}]})",
            "s.json: object C: member other: no object \"Q\"" },
        BadScene { R"({"objects": [{"name": "A", "components": [{"type": "Button", "presses": 3}]}]})",
            "s.json: object A: member presses: the field of Button is read-only" },
        BadScene { R"({"objects": [{"name": "A", "colour": "red"}]})",
            "s.json: object A: member colour: not a member of an object (name, active, children, components)" },
        BadScene { R"({"objects": [{"components": []}]})", "s.json: object (unnamed): member name: required" },
        BadScene { R"({"objects": [{"name": "T"}], "templates": [{"name": "T"}, {"name": "T"}]})",
            "s.json: object T: another template has this name" },
        BadScene { R"({"object": []})", "s.json: member object: not a member of a scene (objects, templates)" },
        BadScene { R"({"objects": [{"name": "A", "components": [{"type": "Image", "sprite": "Nope"}]}]})",
            "s.json: object A: member sprite: no picture asset \"Nope\"" },
        BadScene { R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Happy"}]}]})",
            "s.json: object A: member mood: \"Happy\" is not a member of the enumeration (Calm, Angry)" },
        BadScene { R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": 7}]}]})",
            "s.json: object A: member mood: 7 is not a member of the enumeration (Calm, Angry)" },
        BadScene { R"({"objects": [{"name": "A", "components": [{"type": "Prob"}, {"type": "Probe", "notes": "x"}]}]})",
            "s.json: object A: member type: unknown component type \"Prob\"; did you mean \"Probe\"?\n"
            "s.json: object A: member notes: no such field of Probe; did you mean \"note\"?" },
        // Every mistake of a file in one load: the structure, the components and the settings, in order.
        BadScene { R"({"objects": [{"name": "A", "activ": true, "components": [{"type": "Text", "text": 5}],
                     "children": [{"name": "", "components": []}, {"name": "B", "children": 3}]},
                     {"name": "C", "components": [{"type": "Probe", "other": "@Nowhere", "mood": "Sad"}]}]})",
            "s.json: object A: member activ: not a member of an object (name, active, children, components); did you "
            "mean \"active\"?\n"
            "s.json: object A/(unnamed): member name: expected a non-empty string\n"
            "s.json: object A/B: member children: expected an array\n"
            "s.json: object A: member text: expected a string\n"
            "s.json: object C: member mood: \"Sad\" is not a member of the enumeration (Calm, Angry)\n"
            "s.json: object C: member other: no object \"Nowhere\"" }));

TEST_F(SceneLoaderTest, ReportsTwentyErrorsAndCountsTheRest)
{
    std::string objects;
    // Each object carries exactly one mistake, so the number of objects equals the number of
    // errors: 25, from O0 to O24.
    for (int i = 0; i < 25; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + R"(", "colour": 1})";
    auto error = build(R"({"objects": [)" + objects + "]}");
    ASSERT_TRUE(error);
    // Twenty reported lines have 19 newlines between them, and one more comes before the closing
    // count, which makes 20. The remaining 25 - 20 = 5 errors are only counted.
    EXPECT_EQ(std::count(error->begin(), error->end(), '\n'), 20) << *error;
    EXPECT_NE(error->find("object O19: member colour"), std::string::npos) << *error;
    EXPECT_EQ(error->find("object O20:"), std::string::npos) << *error;
    EXPECT_TRUE(error->ends_with("\n(and 5 more error(s))")) << *error;
    EXPECT_TRUE(engine.roots().empty());
}

}
}

namespace pitstop {
namespace {

// Scene files and the values that scenarios compare with are outside documents as well.
TEST_F(SceneLoaderTest, JsonFixturesHaveTheirVerdicts)
{
    for (const auto& f : test::json_fixtures()) {
        auto error = build(test::json_fixture_text(f));
        // A valid fixture must also pass as a scene, while an invalid one must fail at the JSON
        // stage, which the prefix checked below tells apart from a mistake in the scene's
        // structure.
        EXPECT_EQ(!error, f.valid) << f.file << ": " << error.value_or("");
        if (error)
            EXPECT_TRUE(error->starts_with("s.json: not valid JSON: ")) << *error;
        // The same text goes through the scenario value reader, so both readers must give the same
        // verdict. Valid fixtures have to match an empty object here.
        EXPECT_EQ(value_matches(nlohmann::json::object(), test::json_fixture_text(f)), f.valid) << "value " << f.file;
    }
}

}
}

namespace pitstop {
namespace {

// A scene name is a file name under scenes/: names that lead elsewhere are refused when the folder is read.
TEST(SceneLoaderFolder, SceneNamesArePlainNames)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on side by side out of each other's folder; the removal
    // clears what an earlier run with the same id may have left.
    const auto root = fs::temp_directory_path() / ("pitstop-scene-names-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "game" / "scenes");
    std::ofstream(root / "outside.json") << R"({"objects":[]})";
    struct Case {
        const char* name; // as written in scenes.json
        bool plain;
    };
    const std::vector<Case> cases = {
        { "StartUp", true },
        { "Main Menu", true },
        { "caf\\u00e9", true },
        { "v1.2", true },
        { "../outside", false },
        { "../../x", false },
        { "..", false },
        { ".", false },
        { "a/b", false },
        { "/etc/passwd", false },
        { "a\\\\b", false },
        { "a\\u0000b", false },
        { "line\\nbreak", false },
    };
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the loader opens the folder.
        std::ofstream(root / "game" / "scenes.json", std::ios::trunc) << R"({"scenes": [")" << c.name << "\"]}";
        SceneLoader loader;
        auto error = loader.open(root / "game");
        EXPECT_EQ(!error, c.plain) << c.name << ": " << error.value_or("");
        // The reason is checked too, so a refusal for some other cause would not count.
        if (error)
            EXPECT_NE(error->find("is not a plain scene name"), std::string::npos) << *error;
    }
    fs::remove_all(root);
}


// Pictures are read whole when the folder is opened: one too large to hold is refused by its size, unread.
TEST(SceneLoaderFolder, AnAssetTooLargeToHoldIsRefusedUnread)
{
    namespace fs = std::filesystem;
    const auto root = fs::temp_directory_path() / ("pitstop-scene-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "assets");
    // The list and its one scene are valid, which leaves the picture as the only cause for an
    // error.
    std::ofstream(root / "scenes.json") << R"({"scenes": ["A"]})";
    std::ofstream(root / "scenes" / "A.json") << R"({"objects":[]})";
    std::ofstream(root / "assets" / "Huge.png").close();
    // The smallest size that is refused: 64 * 1,048,576 = 67,108,864 bytes is the limit, and one
    // more gives the 67108865 in the message.
    fs::resize_file(root / "assets" / "Huge.png", max_file_bytes + 1); // sparse: no disk is used
    SceneLoader loader;
    auto error = loader.open(root);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (root / "assets" / "Huge.png").string() + ": 67108865 bytes, more than the 64 MiB a file may hold here");
    fs::remove_all(root);
}

}
}
