#pragma once
// The headless engine: scene objects, components, the frame clock, timed calls, tasks and scenes.
//
// Lifecycle of a component (every call at most once per transition):
//   on_construct once, when the component joins its object, whether or not the object is active: as a scene
//               or a template's copy is built (before its settings are applied and before anything of it is
//               created), or when code adds it. It has its engine and log and must not change the hierarchy.
//               A component made on its own, outside any engine, gets nothing.
//   on_create   once, the first time its object is active in the hierarchy (the component need not be
//               enabled); parents before children, components in the order they were added.
//   on_enable   right after on_create when the component is enabled, and whenever it becomes active and
//               enabled again (object shown, component enabled).
//   on_start    once, in the frame's start phase, before its first on_update. When a scene loads, all its
//               objects are created and enabled before any of its components starts.
//   on_update   once per frame while active and enabled, after it started.
//   on_disable  when it stops being active and enabled (object hidden, component disabled, object removed);
//               children before parents.
//   on_remove   when its object is removed, after on_disable, children before parents. A component that was
//               never created gets neither. After removal nothing else is called: a component that removes
//               its object inside on_create never starts, and its tasks and timed calls die with it.
//
// One frame, in this fixed order:
//   1. the clock advances (unscaled step; game step = unscaled x time scale)
//   2. frame-boundary hooks (simulated SDKs deliver due events and results)
//   3. pending starts
//   4. per-frame calls
//   5. due timed calls, by due time, then in the order they were scheduled
//   6. the HTTP and ping steps
//   7. resumed tasks, in the order they started waiting
//   8. end-of-frame waits
//   9. delayed removals that are due
//  10. a pending scene load: the old scene's objects (except kept ones) are disabled and removed, then the
//      new scene's objects are created and enabled; they start in the next frame
//  11. removed objects are freed
// Same inputs, same log, every run. Hierarchy changes during any phase are allowed; they take effect at once
// for lifecycle calls and in the next frame for per-frame calls.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/base/Log.h>
#include <pitstop/base/Result.h>
#include <pitstop/services/Services.h>
#include <pitstop/engine/Task.h>
#include <pitstop/engine/Forward.h>
#include <pitstop/engine/TimerQueue.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pitstop {

// A platform service that acts at frame boundaries (a simulated SDK delivering its events).
class EngineHook {
public:
    virtual ~EngineHook() = default;
    virtual void frame_boundary(Engine& engine) = 0;
    // The engine of a new app run, once, before its first frame (see start_run in engine/AppRun.h).
    virtual void run_started(Engine&) {}
};

class Engine {
public:
    Engine(Services services, const Registry& registry);
    ~Engine(); // the app quits: everything goes without further lifecycle calls
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Services& services() { return services_; }
    const Registry& registry() const { return registry_; }
    Log& log() { return *log_; }
    // The log may outlive the engine (a scenario keeps one log across restarts).
    void set_log(Log& log) { log_ = &log; }
    void add_hook(EngineHook& hook) { hooks_.push_back(&hook); }

    // Runs one frame; the error is a scene the game asked for (load_scene) that did not build.
    Result<void> frame();

    // Clock.
    void set_frame_step(double unscaled_seconds) { frame_step_ = unscaled_seconds; }
    double frame_step() const { return frame_step_; }
    double time_scale() const { return time_scale_; }
    void set_time_scale(double scale) { time_scale_ = scale < 0 ? 0 : scale; }
    double delta_time() const { return delta_; }               // game seconds of this frame
    double unscaled_delta_time() const { return unscaled_delta_; }
    double time() const { return game_time_; }                 // game seconds since the app started
    double unscaled_time() const { return unscaled_time_; }    // real seconds since the app started
    std::int64_t frame_count() const { return frame_; }
    // Continues the unscaled clock of an earlier run (a restart keeps the scenario's clock going).
    void set_unscaled_origin(double seconds, std::int64_t frame) { unscaled_time_ = seconds; frame_ = frame; }

    // Objects.
    // A new object; with a placed parent it is placed at once (with its lifecycle calls), otherwise it stays
    // unplaced until `place` (scene loading builds a whole tree, sets its fields, then places it).
    GameObject& new_object(std::string name, GameObject* parent = nullptr);
    // Puts an unplaced root into the loaded scene and runs the lifecycle calls of its subtree.
    void place(GameObject& root);
    GameObject& create_object(std::string name, GameObject* parent = nullptr); // new_object + place
    // Templates are never placed; `instantiate` makes placed copies named "Name(Clone)" with no parent.
    void make_template(GameObject& object, std::function<GameObject*(Engine&)> recipe);
    GameObject* instantiate(GameObject& original);
    void remove(GameObject& object);                      // now
    void remove_after(GameObject& object, double seconds); // after game seconds
    void keep_across_scenes(GameObject& object);           // the object's root stays when scenes change

    // Root objects: the loaded scene's, then the kept ones.
    std::vector<GameObject*> roots() const;
    // "A/B/C" from the roots; a plain name also finds a uniquely named object anywhere.
    GameObject* find(std::string_view path_or_name) const;
    // The first active and enabled component of type T, searching the roots depth first.
    template<class T>
    T* find_component() const
    {
        T* found = nullptr;
        visit_placed([&](GameObject& o) {
            if (found || !o.active_in_hierarchy())
                return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled() && !c->removed()) {
                    found = t;
                    return;
                }
        });
        return found;
    }
    void visit_placed(const std::function<void(GameObject&)>& visit) const;

    // Scenes.
    using SceneBuilder = std::function<Result<void>(Engine&, const std::string& name)>;
    void set_scene_list(std::vector<std::string> names) { scene_list_ = std::move(names); }
    const std::vector<std::string>& scene_list() const { return scene_list_; }
    void set_scene_builder(SceneBuilder builder) { scene_builder_ = std::move(builder); }
    void load_scene(std::string name); // at the end of this frame
    void load_scene(int build_index);  // at the end of this frame; an index outside the list logs an error
    Result<void> load_scene_now(const std::string& name);
    const std::string& active_scene_name() const { return scene_name_; }
    int active_scene_index() const;

    // Timed calls of a component's public operation by name, in game time.
    void schedule(Component& owner, std::string operation, double delay, double period = 0);
    // Timed calls of code the component schedules for itself: a member function or a callable, so that a
    // misspelt name is a compile error. Both kinds share one queue and one order; the call dies with its
    // owner, as a call by name does.
    //   engine().schedule(*this, &Spawner::Spawn, 2.0, 0.5);
    //   engine().schedule(*this, [this] { ++waves; }, 1.0);
    void schedule(Component& owner, std::function<void()> call, double delay, double period = 0);
    template<class T>
    void schedule(T& owner, void (std::type_identity_t<T>::*member)(), double delay, double period = 0)
    {
        schedule(static_cast<Component&>(owner), std::function<void()>([&owner, member] { (owner.*member)(); }),
            delay, period);
    }

    // Audio, screen and the outside world.
    float master_volume = 1.0f;
    bool audio_paused = false;
    Reachability reachability() const { return services_.device->reachability; }
    const std::string& app_id() const { return services_.device->app_id; }
    int screen_width() const { return services_.device->screen_width; }
    int screen_height() const { return services_.device->screen_height; }
    void open_url(std::string_view url);

    // Class-wide state of a component type: one value of G per app run, made on first use and gone with the
    // engine, so a restart puts every class-wide field back to its initial value.
    template<class G>
    G& globals()
    {
        auto& slot = globals_[std::type_index(typeid(G))];
        if (!slot.has_value())
            slot = std::make_shared<G>();
        return *std::any_cast<std::shared_ptr<G>&>(slot);
    }

    // Runs a component's call, logging what escapes it at error level.
    template<class F>
    void guarded(Component& c, const char* what, F&& f);

    // Task plumbing for the awaitables of Task.h.
    enum class WaitKind { Frame, Seconds, EndOfFrame, Until };
    void wait(std::coroutine_handle<> step, std::shared_ptr<TaskRoot> root, WaitKind kind, double seconds = 0,
        std::function<bool()> until = {});
    void report_task_error(const TaskRoot& root, std::exception_ptr error);
    void start_task(Component& owner, Task<> task);

private:
    friend class GameObject;
    friend class Component;

    struct Wait {
        std::coroutine_handle<> step;
        std::shared_ptr<TaskRoot> root;
        WaitKind kind;
        double due = 0;
        std::function<bool()> until;
        std::uint64_t seq = 0;
        std::int64_t since_frame = 0; // never resumed in the frame it started waiting
    };
    struct DelayedRemoval {
        ObjectRef object;
        double due;
    };

    void run_starts();
    void run_updates();
    void run_timers();
    void add_timer(Component& owner, TimerQueue::Timer timer, double delay);
    void run_waits(std::vector<Wait>& waits, bool end_of_frame);
    void run_delayed_removals();
    Result<void> run_pending_load();
    void free_removed();

    void activate_tree(GameObject& object);
    void deactivate_tree(GameObject& object);
    void enable_component(Component& c);
    void disable_component(Component& c);
    void remove_tree(GameObject& object);
    void adopt(std::shared_ptr<Component> c, GameObject& object, const TypeInfo* type, bool updates);
    const TypeInfo* type_for(const std::type_info& type);
    void refresh_hierarchy(GameObject& object, bool parent_active);
    void set_object_active(GameObject& object, bool active);

    Services services_;
    const Registry& registry_;
    Log own_log_;
    Log* log_ = &own_log_;
    std::vector<EngineHook*> hooks_;

    double frame_step_ = 1.0 / 60.0;
    double time_scale_ = 1.0;
    double delta_ = 0, unscaled_delta_ = 0;
    double game_time_ = 0, unscaled_time_ = 0;
    std::int64_t frame_ = 0;

    std::vector<std::shared_ptr<GameObject>> objects_; // every live object, placed or not
    std::vector<GameObject*> scene_roots_;
    std::vector<GameObject*> kept_roots_;
    std::vector<std::shared_ptr<GameObject>> removed_objects_;

    std::vector<Component*> updatables_;
    bool updatables_dirty_ = false;
    std::vector<Ref<Component>> pending_starts_;

    TimerQueue timers_;
    TimerQueue::Due due_timer_; // reused, so a steady frame allocates nothing
    std::vector<Wait> waits_, end_waits_, scratch_, kept_;
    std::vector<DelayedRemoval> delayed_removals_;
    std::vector<Task<>> finished_tasks_;
    std::uint64_t seq_ = 0;

    std::vector<std::string> scene_list_;
    SceneBuilder scene_builder_;
    std::string scene_name_;
    std::optional<std::string> pending_scene_;

    std::unordered_map<std::type_index, std::any> globals_;
    std::vector<std::unique_ptr<TypeInfo>> ad_hoc_types_;
};

template<class F>
void Engine::guarded(Component& c, const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        log().error(std::string("Exception in ") + c.type_name() + "." + what + ": " + e.what());
    } catch (...) {
        log().error(std::string("Exception in ") + c.type_name() + "." + what);
    }
}

}
