/*
 * Runs the scene and its clock one frame at a time. frame() advances time and then works through
 * queues that component code fills during its calls: starts, timers, waits, delayed removals and a
 * scene request. Objects are shown and hidden through refresh_hierarchy, which walks the subtree
 * and makes the matching component calls. Those calls may change the scene during the walk, so
 * loops copy lists or go by index and recheck flags. Removal marks and parks objects; free_removed
 * destroys them at the end of the frame, so raw pointers stay valid until then.
 */
#include <pitstop/engine/Engine.h>

#include <pitstop/services/Http.h>
#include <pitstop/services/Ping.h>
#include <pitstop/services/Trace.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/UrlOpener.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pitstop {

namespace {
// Frame times add up in binary fractions: a call due at 5 s must run in the frame whose clock reads 4.9999999.
constexpr double time_epsilon = 1e-6;
}

// The registry is held by reference, so it must outlive the engine.
Engine::Engine(Services services, const Registry& registry) : services_(services), registry_(registry)
{
    // A host that hands the run no log of its own still sees the game's report, line by line, as it is
    // written; one that does (RunSetup::log) routes it where it likes.
    own_log_.set_sink([](const LogLine& line) { std::fprintf(stderr, "%s\n", format_log_line(line).c_str()); });
}

Engine::~Engine()
{
    // Waits hold bare handles into task frames, so they are dropped before those frames are
    // destroyed.
    waits_.clear();
    end_waits_.clear();
    timers_.clear();
    // Task frames go before the components they belong to, so no frame outlives its owner.
    auto drop_tasks = [](const std::vector<std::shared_ptr<GameObject>>& objects) {
        for (auto& o : objects)
            for (auto& c : o->components_)
                c->tasks_.clear();
    };
    drop_tasks(objects_);
    drop_tasks(removed_objects_);
    objects_.clear();
    removed_objects_.clear();
}

// ---- frame ----------------------------------------------------------------------------------------------

Result<void> Engine::frame()
{
    ++frame_;
    unscaled_delta_ = frame_step_;
    unscaled_time_ += frame_step_;
    // With a step of 1/60 s and a time scale of 0.5, game time gains 1/120 s while unscaled time
    // gains the full 1/60 s. At scale 0 updates go on, but timers and waits in seconds that are
    // not yet due stand still.
    delta_ = frame_step_ * time_scale_;
    game_time_ += delta_;
    log_->set_clock(frame_, unscaled_time_);
    if (services_.trace)
        services_.trace->set_clock(frame_, game_time_, unscaled_time_);

    for (auto* hook : hooks_)
        hook->frame_boundary(*this);
    run_starts();
    run_updates();
    run_timers();
    if (services_.http)
        services_.http->step();
    if (services_.ping)
        services_.ping->step();
    run_waits(waits_, false);
    run_waits(end_waits_, true);
    run_delayed_removals();
    // A failed load does not end the frame early: the removed objects are still freed before the
    // error is returned.
    auto loaded = run_pending_load();
    free_removed();
    return loaded;
}

void Engine::run_starts()
{
    // Components enabled by a start run start in this same phase.
    for (std::size_t i = 0; i < pending_starts_.size(); ++i) {
        auto* c = pending_starts_[i].get();
        if (!c)
            continue;
        // Cleared before the checks below, so a component that was disabled before its start can
        // be queued again by enable_component when it is next enabled.
        c->start_queued_ = false;
        if (c->started_ || !c->enabled_called_)
            continue;
        c->started_ = true;
        guarded(*c, "on_start", [c] { c->on_start(); });
    }
    pending_starts_.clear();
}

void Engine::run_updates()
{
    // Components added during this phase get their first call in the next frame.
    const std::size_t count = updatables_.size();
    // Components lie wherever the heap put them, one or two cache lines each: asking for those a few
    // places ahead keeps a scene of a million of them from waiting on memory at every call.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            const char* next = reinterpret_cast<const char*>(updatables_[i + ahead]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
        }
        // Valid even if the component was removed earlier in this loop, since entries leave the
        // list only in free_removed, after the updates. The list may grow and move during a call,
        // hence the index instead of an iterator.
        Component* c = updatables_[i];
        if (c->removed_ || !c->started_ || !c->enabled_called_)
            continue;
        guarded(*c, "on_update", [c] { c->on_update(); });
    }
}

void Engine::run_timers()
{
    // Each timer fires at most once per frame; the earliest due (then the earliest scheduled) goes first.
    // Timers scheduled from now on, and the next rounds of repeating ones, wait for the next frame.
    timers_.begin_round(game_time_ + time_epsilon);
    auto& due = due_timer_;
    while (timers_.next(due)) {
        auto& owner = *due.owner;
        if (due.call)
            guarded(owner, "timed call", [&] { (*due.call)(); });
        else if (!due.op)
            log().error("Timed call of unknown operation " + owner.type_name() + "." + due.unknown);
        else
            guarded(owner, due.op->name.c_str(), [&] { due.op->call(owner, Json()); });
    }
    // due_timer_ outlives this call, so the last callable is released here along with whatever it
    // captured.
    due.call.reset();
    timers_.end_round();
}

void Engine::run_waits(std::vector<Wait>& waits, bool)
{
    if (waits.empty())
        return;
    scratch_.swap(waits); // new waits registered while resuming land in `waits`
    auto& kept = kept_;
    for (auto& w : scratch_) {
        // The root is shared between the task and its waits, so it can still be read after the
        // task's frame has been destroyed. Such a wait is dropped without touching its handle.
        if (w.root->cancelled || w.root->finished)
            continue;
        bool ready = false;
        switch (w.kind) {
        case WaitKind::Frame:
            ready = w.since_frame < frame_;
            break;
        case WaitKind::EndOfFrame:
            ready = true;
            break;
        case WaitKind::Seconds:
            // The frame test makes even a wait of 0 seconds last until the next frame.
            ready = w.since_frame < frame_ && w.due <= game_time_ + time_epsilon;
            break;
        case WaitKind::Until:
            if (w.since_frame < frame_) {
                try {
                    ready = w.until();
                } catch (...) {
                    // A condition that throws ends its wait: the error is logged and the task is
                    // not resumed.
                    report_task_error(*w.root, std::current_exception());
                    continue;
                }
            }
            break;
        }
        if (!ready) {
            kept.push_back(std::move(w));
            continue;
        }
        w.step.resume();
    }
    scratch_.clear();
    // Waits that were not ready come first, then those registered while resuming, which keeps them
    // in the order they began.
    for (auto& w : waits)
        kept.push_back(std::move(w));
    waits.swap(kept);
    kept.clear();
}

void Engine::run_delayed_removals()
{
    if (delayed_removals_.empty())
        return;
    std::vector<ObjectRef> due;
    // Due objects are only collected here. Removing them runs component code that may call
    // remove_after, which would grow this list while it is being filtered.
    std::erase_if(delayed_removals_, [&](const DelayedRemoval& r) {
        if (!r.object)
            return true;
        if (r.due <= game_time_ + time_epsilon) {
            due.push_back(r.object);
            return true;
        }
        return false;
    });
    for (auto& o : due)
        if (auto* obj = o.get())
            remove(*obj);
}

Result<void> Engine::run_pending_load()
{
    if (!pending_scene_)
        return {};
    auto name = std::move(*pending_scene_);
    // Emptied before loading, so a load_scene call made while the new scene is being built stays
    // pending for the end of the next frame.
    pending_scene_.reset();
    return load_scene_now(name);
}

void Engine::free_removed()
{
    if (removed_objects_.empty())
        return;
    // The update list holds raw pointers, so removed components must leave it before their objects
    // are destroyed with graveyard when this function returns.
    std::erase_if(updatables_, [](Component* c) { return c->removed_; });
    auto graveyard = std::move(removed_objects_);
    removed_objects_.clear();
    for (auto& o : graveyard)
        for (auto& c : o->components_)
            c->tasks_.clear();
}

// ---- tasks and timers -------------------------------------------------------------------------------------

void Engine::wait(std::coroutine_handle<> step, std::shared_ptr<TaskRoot> root, WaitKind kind, double seconds,
    std::function<bool()> until)
{
    Wait w { step, std::move(root), kind, 0, std::move(until), seq_++, frame_ };
    if (kind == WaitKind::Seconds)
        w.due = game_time_ + seconds;
    (kind == WaitKind::EndOfFrame ? end_waits_ : waits_).push_back(std::move(w));
}

void Engine::report_task_error(const TaskRoot& root, std::exception_ptr error)
{
    std::string owner = root.owner ? root.owner->type_name() : std::string("?");
    try {
        // Rethrown because the message of a stored exception can be read only by catching it.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        log().error("Exception in a task of " + owner + ": " + e.what());
    } catch (...) {
        log().error("Exception in a task of " + owner);
    }
}

void Engine::start_task(Component& owner, Task<> task)
{
    if (owner.removed_ || !task.valid())
        return;
    // Finished tasks are dropped whenever a new one starts, so a component that keeps starting
    // short tasks does not collect their frames.
    std::erase_if(owner.tasks_, [](const Task<>& t) { return t.done(); });
    auto root = std::make_shared<TaskRoot>();
    root->engine = this;
    root->owner = &owner;
    // The handle is copied before the task is moved away. Root and ownership must be in place
    // before resume, because the task runs at once to its first wait, and on the way it may wait,
    // start more tasks or remove its owner.
    auto handle = task.handle_;
    handle.promise().root = root;
    owner.tasks_.push_back(std::move(task));
    handle.resume();
}

void Engine::schedule(Component& owner, std::string operation, double delay, double period)
{
    add_timer(owner, TimerQueue::Timer { Ref<Component>(&owner), std::move(operation), nullptr, period, nullptr }, delay);
}

void Engine::schedule(Component& owner, std::function<void()> call, double delay, double period)
{
    if (!call)
        return;
    add_timer(owner,
        TimerQueue::Timer { Ref<Component>(&owner), {}, nullptr, period,
            std::make_shared<const std::function<void()>>(std::move(call)) },
        delay);
}

void Engine::add_timer(Component& owner, TimerQueue::Timer timer, double delay)
{
    if (owner.removed_)
        return;
    // Due in game time: a delay of 2 asked for at game time 3 is due at 5, which at a time scale
    // of 0.5 is 4 real seconds away.
    timers_.add(std::move(timer), game_time_ + delay);
}

// ---- objects ---------------------------------------------------------------------------------------------

GameObject& Engine::new_object(std::string name, GameObject* parent)
{
    auto o = std::make_shared<GameObject>(*this, std::move(name));
    objects_.push_back(o);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o.get());
        // Under an unplaced parent the object stays unplaced too, and place() reaches it later
        // through children_.
        if (parent->in_scene_) {
            o->in_scene_ = true;
            refresh_hierarchy(*o, parent->active_in_hierarchy_);
        }
    }
    return *o;
}

void Engine::place(GameObject& root)
{
    if (root.in_scene_ || root.removed_ || root.template_)
        return;
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o.in_scene_ = true;
        for (auto* c : o.children_)
            mark(*c);
    };
    // The whole subtree is marked before any lifecycle call, because refresh_hierarchy treats an
    // object that is not in the scene as hidden.
    mark(root);
    if (!root.parent_)
        scene_roots_.push_back(&root);
    refresh_hierarchy(root, root.parent_ ? root.parent_->active_in_hierarchy_ : true);
}

GameObject& Engine::create_object(std::string name, GameObject* parent)
{
    auto& o = new_object(std::move(name), parent);
    // With a parent, new_object has already placed the object if the parent is placed.
    if (!parent)
        place(o);
    return o;
}

void Engine::make_template(GameObject& object, std::function<GameObject*(Engine&)> recipe)
{
    object.template_ = true;
    object.recipe_ = std::move(recipe);
}

GameObject* Engine::instantiate(GameObject& original)
{
    if (!original.recipe_) {
        log().error("Cannot copy " + original.name() + ": it is not a template");
        return nullptr;
    }
    // The copy is built anew by the recipe; nothing is read from the original's current components
    // or children.
    GameObject* copy = original.recipe_(*this);
    if (!copy)
        return nullptr;
    copy->set_name(original.name() + "(Clone)");
    // Must be cleared first, since place() ignores templates.
    copy->template_ = false;
    place(*copy);
    // Placing runs on_create and on_enable, which may remove the copy again; the caller then gets
    // null rather than an object about to be freed.
    return copy->removed_ ? nullptr : copy;
}

void Engine::remove(GameObject& object)
{
    if (object.removed_)
        return;
    // The tree is torn down while still linked to its parent, so on_disable and on_remove can look
    // upwards. Only the top object is unlinked; its descendants stay linked to each other until
    // they are freed together.
    remove_tree(object);
    if (object.parent_) {
        std::erase(object.parent_->children_, &object);
        object.parent_ = nullptr;
    }
    std::erase(scene_roots_, &object);
    std::erase(kept_roots_, &object);
}

void Engine::remove_tree(GameObject& object)
{
    // Copied because a child's calls may remove its siblings and so change the original list.
    auto children = object.children_;
    for (auto* child : children)
        remove_tree(*child);
    if (object.active_in_hierarchy_) {
        // Cleared before on_disable runs, so a component that enables itself there only changes
        // its flag and is not switched on again.
        object.active_in_hierarchy_ = false;
        for (std::size_t i = 0; i < object.components_.size(); ++i)
            disable_component(*object.components_[i]);
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        auto& c = *object.components_[i];
        if (c.created_ && !c.removed_)
            guarded(c, "on_remove", [&c] { c.on_remove(); });
    }
    // Marked in a separate pass, so that all on_remove calls of this object come before any of its
    // components counts as removed.
    for (auto& c : object.components_) {
        c->removed_ = true;
        timers_.owner_removed();
        // Tasks are only cancelled here, not destroyed, because the removal may have been asked
        // for by one of them while it is still running. free_removed destroys their frames.
        for (auto& t : c->tasks_)
            if (t.handle_ && t.handle_.promise().root)
                t.handle_.promise().root->cancelled = true;
    }
    object.removed_ = true;
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &object; });
    if (it != objects_.end()) {
        // Ownership moves to the parked list, which keeps the object alive for callers still
        // working with it in this frame.
        removed_objects_.push_back(std::move(*it));
        objects_.erase(it);
    }
}

void Engine::remove_after(GameObject& object, double seconds)
{
    delayed_removals_.push_back(DelayedRemoval { ObjectRef(&object), game_time_ + seconds });
}

void Engine::keep_across_scenes(GameObject& object)
{
    GameObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    if (root->kept_)
        return;
    root->kept_ = true;
    // Only a placed root changes lists. An unplaced one gets just the flag, which is what
    // load_scene_now checks.
    if (std::erase(scene_roots_, root))
        kept_roots_.push_back(root);
}

std::vector<GameObject*> Engine::roots() const
{
    std::vector<GameObject*> out = scene_roots_;
    out.insert(out.end(), kept_roots_.begin(), kept_roots_.end());
    return out;
}

void Engine::visit_placed(const std::function<void(GameObject&)>& visit) const
{
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        visit(o);
        // The copy lets the visitor change the hierarchy. An object removed meanwhile is still in
        // memory, so its flag can be read and the object skipped.
        auto children = o.children_;
        for (auto* c : children)
            if (!c->removed_)
                walk(*c);
    };
    for (auto* r : roots())
        if (!r->removed_)
            walk(*r);
}

GameObject* Engine::find(std::string_view path_or_name) const
{
    if (path_or_name.empty())
        return nullptr;
    auto slash = path_or_name.find('/');
    // For "A/B/C" the root must be named "A", and "B/C" is looked up below it. If several roots
    // share the name, each is tried until one has the rest of the path.
    auto first = path_or_name.substr(0, slash);
    for (auto* r : roots()) {
        if (r->removed_ || r->name() != first)
            continue;
        if (slash == std::string_view::npos)
            return r;
        if (auto* found = r->find_child(path_or_name.substr(slash + 1)))
            return found;
    }
    if (slash != std::string_view::npos)
        return nullptr;
    // A plain name that matched no root is searched for in all placed objects. Two matches give
    // null, because neither can be preferred.
    GameObject* found = nullptr;
    int count = 0;
    visit_placed([&](GameObject& o) {
        if (o.name() == path_or_name) {
            found = &o;
            ++count;
        }
    });
    return count == 1 ? found : nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------------------

void Engine::set_object_active(GameObject& object, bool active)
{
    if (object.removed_ || object.active_ == active)
        return;
    object.active_ = active;
    // An unplaced object just remembers the flag; place() applies it later.
    if (!object.in_scene_)
        return;
    refresh_hierarchy(object, object.parent_ ? object.parent_->active_in_hierarchy_ : true);
}

void Engine::refresh_hierarchy(GameObject& o, bool parent_active)
{
    // Visible means placed, not removed, switched on itself and under a visible parent. Calls are
    // made only when this result changes, so switching on a child of a hidden parent does nothing
    // until the parent is shown.
    const bool now = o.in_scene_ && !o.removed_ && o.active_ && parent_active;
    const bool was = o.active_in_hierarchy_;
    if (now && !was) {
        o.active_in_hierarchy_ = true;
        activate_tree(o);
    } else if (!now && was) {
        deactivate_tree(o);
    }
}

void Engine::activate_tree(GameObject& o)
{
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        // Each call below may hide or remove this object, in which case the rest of the walk must
        // stop.
        if (o.removed_ || !o.active_in_hierarchy_)
            return;
        // A shared copy, since on_create may add components and move the list. A component added
        // that way is created by adopt at once, and the checks here then pass over it.
        auto c = o.components_[i];
        if (c->removed_)
            continue;
        if (!c->created_) {
            c->created_ = true;
            guarded(*c, "on_create", [&] { c->on_create(); });
            if (o.removed_ || !o.active_in_hierarchy_)
                return;
        }
        if (c->enabled_)
            enable_component(*c);
    }
    auto children = o.children_;
    for (auto* child : children) {
        if (o.removed_ || !o.active_in_hierarchy_)
            return;
        if (!child->removed_)
            refresh_hierarchy(*child, true);
    }
}

void Engine::deactivate_tree(GameObject& o)
{
    auto children = o.children_;
    // Children are hidden while this object still counts as active, so they get on_disable before
    // its own components do.
    for (auto* child : children)
        if (!child->removed_)
            refresh_hierarchy(*child, false);
    o.active_in_hierarchy_ = false;
    for (std::size_t i = 0; i < o.components_.size(); ++i)
        disable_component(*o.components_[i]);
}

void Engine::enable_component(Component& c)
{
    if (c.enabled_called_ || c.removed_ || !c.enabled_ || !c.object_->active_in_hierarchy_)
        return;
    // Set before the call, so that a nested enable does not run on_enable twice and a disable made
    // inside on_enable is matched by on_disable.
    c.enabled_called_ = true;
    guarded(c, "on_enable", [&c] { c.on_enable(); });
    // Checked again because on_enable may have disabled or removed the component. start_queued_
    // keeps one that is switched off and on within a frame from being queued twice.
    if (!c.started_ && !c.start_queued_ && !c.removed_ && c.enabled_called_) {
        c.start_queued_ = true;
        pending_starts_.push_back(Ref<Component>(&c));
    }
}

void Engine::disable_component(Component& c)
{
    // A component whose on_enable never ran gets no on_disable either.
    if (!c.enabled_called_)
        return;
    c.enabled_called_ = false;
    guarded(c, "on_disable", [&c] { c.on_disable(); });
}

void Engine::adopt(std::shared_ptr<Component> c, GameObject& object, const TypeInfo* type, bool updates)
{
    // These must be set before on_construct, which may already use the engine and its log.
    c->object_ = &object;
    c->engine_ = this;
    c->type_ = type;
    object.components_.push_back(c);
    if (updates)
        updatables_.push_back(c.get());
    guarded(*c, "on_construct", [&] { c->on_construct(); });
    // On a hidden or unplaced object, on_create waits for activate_tree.
    if (!object.active_in_hierarchy_)
        return;
    c->created_ = true;
    guarded(*c, "on_create", [&] { c->on_create(); });
    // If on_create removed the object, enable_component sees the removed flag and does nothing.
    if (c->enabled_)
        enable_component(*c);
}

const TypeInfo* Engine::type_for(const std::type_info& type)
{
    if (auto* info = registry_.find(std::type_index(type)))
        return info;
    // Found by name, so each such type gets one entry. Entries are held by pointer, so the
    // addresses kept in components stay valid as the list grows.
    for (auto& t : ad_hoc_types_)
        if (t->name == type.name())
            return t.get();
    // A type nobody registered (a test's own component): it works, but scenes and scenarios cannot name it.
    auto info = std::make_unique<TypeInfo>();
    info->name = type.name();
    ad_hoc_types_.push_back(std::move(info));
    return ad_hoc_types_.back().get();
}

// ---- scenes ----------------------------------------------------------------------------------------------

void Engine::load_scene(std::string name) { pending_scene_ = std::move(name); }

void Engine::load_scene(int build_index)
{
    if (build_index < 0 || build_index >= static_cast<int>(scene_list_.size())) {
        log().error("Scene with build index " + std::to_string(build_index) + " is not in the scene list");
        return;
    }
    // There is one slot for a pending scene, so the last request in a frame wins.
    pending_scene_ = scene_list_[static_cast<std::size_t>(build_index)];
}

void Engine::set_master_volume(float volume)
{
    master_volume_ = volume;
    if (services_.trace)
        services_.trace->event({ .kind = TraceKind::Audio, .name = "volume",
            .args = { { "volume", format_number(volume) } } });
}

void Engine::set_audio_paused(bool paused)
{
    audio_paused_ = paused;
    if (services_.trace)
        services_.trace->event({ .kind = TraceKind::Audio, .name = "audio pause",
            .args = { { "paused", paused ? "true" : "false" } } });
}

Result<void> Engine::load_scene_now(const std::string& name)
{
    // Every object that does not stay across scene changes goes first: placed roots, templates, copies.
    std::vector<GameObject*> old;
    // Collected first, because remove() takes entries out of objects_. Children are left out since
    // they go with their parents.
    for (auto& o : objects_)
        if (!o->parent_ && !o->kept_)
            old.push_back(o.get());
    for (auto* o : old)
        remove(*o);
    // Set before the builder runs, so components created by it already see the new scene's name.
    scene_name_ = name;
    if (services_.trace)
        services_.trace->event({ .kind = TraceKind::Run, .name = "scene load", .args = { { "scene", name } } });
    // By now the old scene is gone, so a load that fails here leaves only the kept objects.
    if (!scene_builder_) {
        std::string error = "No scene builder: cannot load " + name;
        log().error(error);
        return Error{error};
    }
    return scene_builder_(*this, name);
}

int Engine::active_scene_index() const
{
    auto it = std::find(scene_list_.begin(), scene_list_.end(), scene_name_);
    // The first match counts if a name is listed twice; -1 means the current scene is not in the
    // list.
    return it == scene_list_.end() ? -1 : static_cast<int>(it - scene_list_.begin());
}

void Engine::open_url(std::string_view url)
{
    // Traced, so that what a press led to (a store page, a game's link) can be judged from the trace.
    if (services_.trace)
        services_.trace->event({ .kind = TraceKind::Run, .name = "open url", .args = { { "url", std::string(url) } } });
    if (services_.opener)
        services_.opener->open(url);
}

}
