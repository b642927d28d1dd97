/*
 * Checks scene changes and templates: when a requested scene takes over, what survives the change,
 * and what happens to copies. A scene list gives names their indices, and a builder callback fills
 * each scene by name. The tests then load scenes at once or at the end of a frame and compare the
 * trace and lookups.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

// Scenes "A" and "B" each hold one recorder object.
void install_scenes(World& w)
{
    // Position in this list is the scene's index: "A" is 0 and "B" is 1.
    w.engine->set_scene_list({ "A", "B" });
    w.engine->set_scene_builder([&w](Engine& e, const std::string& name) -> Result<void> {
        auto& root = e.new_object(name + "Root");
        w.recorder(root, name);
        e.place(root);
        return {};
    });
}

}

TEST(EngineScene, LoadReplacesSceneAtFrameEndAndKeepsKeptObjects)
{
    World w;
    install_scenes(w);
    // Loads without waiting for a frame, so the keeper made next is added to scene A.
    ASSERT_TRUE(w.engine->load_scene_now("A"));
    auto& keeper = w.engine->create_object("Keeper");
    w.recorder(keeper, "keeper");
    w.engine->keep_across_scenes(keeper);
    // Lets the pending start calls run now, so that they don't mix with the calls of the scene
    // change.
    w.frames(1);
    w.trace.calls.clear();

    w.engine->load_scene(1);
    EXPECT_EQ(w.engine->active_scene_name(), "A"); // not before the frame ends
    w.frames(1);
    EXPECT_EQ(w.engine->active_scene_name(), "B");
    EXPECT_EQ(w.engine->active_scene_index(), 1);
    // The old scene is taken down before the new one is built. The keeper adds no entry at all: it
    // is neither disabled nor created again.
    EXPECT_EQ(w.trace.joined(), "A:disable A:remove B:create B:enable");
    EXPECT_NE(w.engine->find("Keeper"), nullptr);
    EXPECT_EQ(w.engine->find("ARoot"), nullptr);
    w.frames(1);
    EXPECT_EQ(w.trace.calls.back(), "B:start");
}

TEST(EngineScene, TemplateCopiesAreNamedCloneAndHaveNoParent)
{
    World w;
    auto& templ = w.engine->new_object("Bullet");
    w.engine->make_template(templ, [&w](Engine& e) {
        auto& copy = e.new_object("Bullet");
        w.recorder(copy, "bullet");
        return &copy;
    });
    w.engine->place(templ); // a template is never placed
    EXPECT_EQ(w.engine->find("Bullet"), nullptr);
    EXPECT_TRUE(w.trace.calls.empty());

    auto* copy = w.engine->instantiate(templ);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Bullet(Clone)");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(w.engine->find("Bullet(Clone)"), copy);
    EXPECT_EQ(w.trace.joined(), "bullet:create bullet:enable");

    // A scene change takes the template and its copies with the old scene.
    w.engine->set_scene_builder([](Engine&, const std::string&) -> Result<void> { return {}; });
    // The builder set above adds nothing, so whatever is found afterwards would have come from the
    // old scene.
    EXPECT_TRUE(w.engine->load_scene_now("Next"));
    EXPECT_EQ(w.engine->find("Bullet(Clone)"), nullptr);
}

TEST(EngineScene, LoadingByUnknownIndexLogsAnError)
{
    World w;
    install_scenes(w);
    // The list has only indices 0 and 1. The load is merely requested here, so the log is read
    // after a frame has run.
    w.engine->load_scene(7);
    w.frames(1);
    ASSERT_FALSE(w.engine->log().lines().empty());
    EXPECT_EQ(w.engine->log().lines().back().level, LogLevel::Error);
}
