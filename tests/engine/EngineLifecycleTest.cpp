/*
 * Pins down the order in which the engine calls components as objects are placed, shown, hidden,
 * disabled and removed. The tests build small object trees, change them between frames, and
 * compare the shared trace of calls with an exact string, so an extra, missing or reordered call
 * fails. Other tests cover delayed removal, lookup by path, name and type, button presses,
 * templates, and which components receive updates. Many clear the trace midway so that the next
 * comparison sees only later calls.
 */
#include "EngineTestSupport.h"

#include <pitstop/engine/ui/Button.h>

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

// Builds Root > Child unplaced, each with a recorder, so a test decides when the tree enters the scene.
struct Tree {
    GameObject* root;
    GameObject* child;
    Recorder* r;
    Recorder* c;
};

Tree build_tree(World& w)
{
    auto& root = w.engine->new_object("Root");
    auto& child = w.engine->new_object("Child", &root);
    // Components added before placing: none of their lifecycle runs yet.
    auto& r = w.recorder(root, "root");
    auto& c = w.recorder(child, "child");
    return { &root, &child, &r, &c };
}

}

TEST(EngineLifecycle, PlacingCreatesAndEnablesParentsFirstAndStartsNextFrame)
{
    World w;
    auto t = build_tree(w);
    EXPECT_TRUE(w.trace.calls.empty());
    w.engine->place(*t.root);
    EXPECT_EQ(w.trace.joined(), "root:create root:enable child:create child:enable");
    w.frames(1);
    EXPECT_EQ(w.trace.joined(), "root:create root:enable child:create child:enable root:start child:start");
    // Start and the first update fall in the same frame, so one frame after placing already counts
    // one update.
    EXPECT_EQ(t.r->updates, 1);
}

TEST(EngineLifecycle, InactiveParentHoldsBackCreationUntilShown)
{
    World w;
    auto t = build_tree(w);
    // Only the root's own flag changes. The child is held back through its parent, which is why
    // active_in_hierarchy is false for it below.
    t.root->set_active(false);
    w.engine->place(*t.root);
    w.frames(2);
    EXPECT_TRUE(w.trace.calls.empty());
    EXPECT_FALSE(t.child->active_in_hierarchy());

    t.root->set_active(true);
    EXPECT_EQ(w.trace.joined(), "root:create root:enable child:create child:enable");
    w.trace.calls.clear();

    t.root->set_active(false); // children go first
    EXPECT_EQ(w.trace.joined(), "child:disable root:disable");
    w.trace.calls.clear();

    t.root->set_active(true); // created once only; never started while hidden, so it starts now
    EXPECT_EQ(w.trace.joined(), "root:enable child:enable");
    w.frames(1);
    EXPECT_EQ(w.trace.joined(), "root:enable child:enable root:start child:start");
}

TEST(EngineLifecycle, DisabledComponentIsCreatedButNotEnabledOrStarted)
{
    World w;
    auto& o = w.engine->new_object("O");
    auto& r = w.recorder(o, "r");
    // Switched off before placing: creation depends on the object being active, while enabling and
    // starting also wait for the component itself.
    r.set_enabled(false);
    w.engine->place(o);
    w.frames(2);
    EXPECT_EQ(w.trace.joined(), "r:create");
    EXPECT_EQ(r.updates, 0);
    r.set_enabled(true);
    w.frames(1);
    EXPECT_EQ(w.trace.joined(), "r:create r:enable r:start");
    EXPECT_EQ(r.updates, 1);
}

TEST(EngineLifecycle, ComponentRemovingItsObjectWhileCreatedNeverStarts)
{
    World w;
    auto& o = w.engine->new_object("O");
    auto& r = w.recorder(o, "r");
    auto& second = w.recorder(o, "second");
    // Removes the object from inside its own create call, while the engine still has the enable
    // step and the second component ahead of it. Neither may run, and there is no disable call
    // because nothing was enabled.
    r.when_created = [&](Recorder& self) { self.engine().remove(self.object()); };
    // Handles are taken before placing, since the plain references must not be used once the
    // object is gone. A handle can still be asked and reads false.
    ObjectRef handle(&o);
    Ref<Recorder> second_ref(&second);
    w.engine->place(o);
    w.frames(2);
    // The second component was never created, so it gets no removal call either.
    EXPECT_EQ(w.trace.joined(), "r:create r:remove");
    EXPECT_FALSE(handle);
    EXPECT_FALSE(second_ref);
}

TEST(EngineLifecycle, RemovalDisablesThenRemovesChildrenFirstAndHandlesReadGone)
{
    World w;
    auto t = build_tree(w);
    w.engine->place(*t.root);
    w.frames(1);
    w.trace.calls.clear();
    ObjectRef root(t.root), child(t.child);
    Ref<Recorder> rec(t.c);
    w.engine->remove(*t.root);
    // The child finishes both its disable and its remove before the root begins, so a component
    // being removed can still count on its parent.
    EXPECT_EQ(w.trace.joined(), "child:disable child:remove root:disable root:remove");
    EXPECT_FALSE(root);
    EXPECT_FALSE(child);
    EXPECT_FALSE(rec);
    // Checked before another frame runs: lookup and handles forget the tree at once, even though
    // its memory is freed later.
    EXPECT_EQ(w.engine->find("Root"), nullptr);
    w.frames(2); // freed at the frame's end; nothing calls into it afterwards
    EXPECT_EQ(w.trace.calls.size(), 4u);
}

TEST(EngineLifecycle, DelayedRemovalCountsGameTime)
{
    World w;
    auto& o = w.engine->create_object("O");
    ObjectRef handle(&o);
    w.engine->set_frame_step(0.1);
    // At 0.1 s a frame, 0.5 s takes five frames. The 20 frames at time scale 0 add nothing, so the
    // object outlives them and four more, and goes in the fifth.
    w.engine->remove_after(o, 0.5);
    w.engine->set_time_scale(0);
    w.frames(20);
    EXPECT_TRUE(handle);
    w.engine->set_time_scale(1);
    w.frames(4);
    EXPECT_TRUE(handle);
    w.frames(1);
    EXPECT_FALSE(handle);
}

TEST(EngineLifecycle, ComponentAddedToActiveObjectRunsAtOnce)
{
    World w;
    auto& o = w.engine->create_object("O");
    // create_object gives an object that is already in the scene, so create and enable run inside
    // the add call, with no frame in between.
    w.recorder(o, "late");
    EXPECT_EQ(w.trace.joined(), "late:create late:enable");
}

TEST(EngineLifecycle, FindByPathNameAndType)
{
    World w;
    auto& canvas = w.engine->create_object("Canvas");
    auto& panel = w.engine->create_object("Panel", &canvas);
    auto& button = w.engine->create_object("Buy", &panel);
    auto& b = button.add_component<Button>();
    EXPECT_EQ(w.engine->find("Canvas/Panel/Buy"), &button);
    EXPECT_EQ(w.engine->find("Buy"), &button); // uniquely named anywhere
    EXPECT_EQ(w.engine->find("Canvas/Missing"), nullptr);
    EXPECT_EQ(w.engine->find_component<Button>(), &b);
    // Hiding the panel is enough to hide the button from the type search, though the button's own
    // object was not touched.
    panel.set_active(false);
    EXPECT_EQ(w.engine->find_component<Button>(), nullptr); // first active only
    // Now two objects carry the name, one nested under the panel and this one at the top level.
    w.engine->create_object("Buy");
    EXPECT_EQ(w.engine->find("Buy"), w.engine->roots().back()); // a root of that name comes first
}

TEST(EngineLifecycle, ButtonRunsBindingsThenListeners)
{
    World w;
    auto& target = w.engine->create_object("Target");
    w.recorder(target, "t");
    auto& o = w.engine->create_object("B");
    auto& b = o.add_component<Button>();
    // The binding finds its method by the strings "Recorder" and "Ping", so it depends on World
    // having registered that type with that operation.
    b.onClick.push_back(ButtonBinding { ObjectRef(&target), "Recorder", "Ping", {} });
    int heard = 0;
    auto id = b.add_listener([&] { ++heard; });
    // Drops the create and enable entries left by adding the recorder, so only the press is
    // compared.
    w.trace.calls.clear();
    b.press();
    EXPECT_EQ(w.trace.joined(), "t:ping");
    EXPECT_EQ(heard, 1);
    b.remove_listener(id);
    b.press();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(b.presses, 2);
}

namespace {

// Notes its construction and creation apart, for the hook that comes before every other.
class Constructed : public Component {
public:
    explicit Constructed(pitstop::testing::Trace* t) : trace(t) {}
    pitstop::testing::Trace* trace;
    // The object's name is read at the time of the call, so the trace also shows what the object
    // was called at that moment.
    void on_construct() override { trace->calls.push_back(object().name() + ":construct"); }
    void on_create() override { trace->calls.push_back(object().name() + ":create"); }
};

}

TEST(EngineLifecycle, ConstructionComesAsAComponentJoinsItsObjectActiveOrNot)
{
    World w;
    auto& hidden = w.engine->new_object("Hidden");
    // Must come before the component is added, so that the trace can show construction happening
    // without creation.
    hidden.set_active(false);
    hidden.add_component<Constructed>(&w.trace);
    EXPECT_EQ(w.trace.joined(), "Hidden:construct");
    w.engine->place(hidden);
    w.frames(1);
    EXPECT_EQ(w.trace.joined(), "Hidden:construct");
    hidden.set_active(true);
    EXPECT_EQ(w.trace.joined(), "Hidden:construct Hidden:create");
    w.trace.calls.clear();

    // Each copy of a template is constructed anew, then created once placed.
    auto& templ = w.engine->new_object("Shell");
    // The builder returns its copy unplaced, and instantiate places it. The template itself has no
    // component here, so every trace entry comes from a copy.
    w.engine->make_template(templ, [&w](Engine& e) {
        auto& copy = e.new_object("Shell");
        copy.add_component<Constructed>(&w.trace);
        return &copy;
    });
    w.engine->instantiate(templ);
    w.engine->instantiate(templ);
    // The copy is still named "Shell" while the builder adds the component, and has been renamed
    // to "Shell(Clone)" by the time it is created.
    EXPECT_EQ(w.trace.joined(), "Shell:construct Shell(Clone):create Shell:construct Shell(Clone):create");
}

namespace {
// Inherits its update; leaving it out of the update pass would stop it.
class InheritedUpdate : public Recorder {};
// Only reacts to timers: the frame has no update of its own to call.
class TimerOnly : public Component {
public:
    bool started = false;
    void on_start() override { started = true; }
};
}

TEST(EngineLifecycle, UpdatesReachEveryTypeWithAnUpdateOfItsOwnOrInherited)
{
    World w;
    // Registering the names lets the string form of add_component find these types. The test needs
    // both ways of adding, as either could decide wrongly whether a type has an update.
    TypeBuilder<InheritedUpdate>(w.registry, "InheritedUpdate");
    TypeBuilder<TimerOnly>(w.registry, "TimerOnly");
    auto& o = w.engine->new_object("O");
    // Default-constructed, so it has no trace: its lifecycle calls are not recorded, but its
    // updates are still counted.
    auto& direct = o.add_component<InheritedUpdate>();
    auto* named = dynamic_cast<InheritedUpdate*>(o.add_component("InheritedUpdate"));
    auto* quiet = dynamic_cast<TimerOnly*>(o.add_component("TimerOnly"));
    auto& quiet_direct = o.add_component<TimerOnly>();
    // Each cast gives null when the named component is missing or of another type, so stop here
    // before the pointers are followed.
    ASSERT_TRUE(named && quiet);
    w.engine->place(o);
    w.frames(3);
    EXPECT_EQ(direct.updates, 3);
    EXPECT_EQ(named->updates, 3);
    // Left out of the update pass, still started like every other component.
    EXPECT_TRUE(quiet->started);
    EXPECT_TRUE(quiet_direct.started);
}
