#pragma once
// The base of every component. The engine calls the lifecycle operations in the order written down in
// Engine.h; a component reaches the platform services through `services()` and the engine through
// `engine()`. Nothing here may throw across the engine: an exception escaping a lifecycle call is logged
// at error level and the frame goes on.

#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Task.h>

#include <memory>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

namespace pitstop {

class Engine;
class GameObject;
struct Services;
struct TypeInfo;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Lifecycle.
    virtual void on_construct() {} // once, as it joins its object, active or not, before its settings are set
    virtual void on_create() {}  // once, the first time the object is active in the hierarchy
    virtual void on_enable() {}  // after on_create, and whenever it becomes active and enabled again
    virtual void on_start() {}   // once, before the first on_update
    virtual void on_update() {}  // once per frame while active and enabled
    virtual void on_disable() {} // when it stops being active and enabled
    virtual void on_remove() {}  // when its object is removed, after on_disable

    GameObject& object() const { return *object_; }
    Engine& engine() const { return *engine_; }
    Services& services() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& type_name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled); // with its lifecycle calls at once
    bool active_and_enabled() const;
    bool started() const { return started_; }
    bool removed() const { return removed_; }

    // Starts a task owned by this component; it runs at once up to its first wait.
    void start_task(Task task);
    // Calls this component's public operation `name` after `delay` game seconds, or repeatedly.
    void invoke(std::string_view name, double delay);
    void invoke_repeating(std::string_view name, double first_delay, double period);
    // The same for the component's own code, checked by the compiler: invoke([this] { Spawn(); }, 2).
    void invoke(std::function<void()> call, double delay);
    void invoke_repeating(std::function<void()> call, double first_delay, double period);

    void log_info(std::string_view text) const;
    void log_error(std::string_view text) const;

    // The first component of type T on the same object.
    template<class T>
    T* get_component() const;

    // A callable that runs `f` only while this component lives: for SDK callbacks and listeners.
    template<class F>
    auto while_alive(F f)
    {
        return [guard = weak_from_this(), f = std::move(f)](auto&&... args) {
            auto self = guard.lock();
            if (self && !self->removed())
                f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    friend class Engine;
    friend class GameObject;

    GameObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enabled_called_ = false; // on_enable ran and on_disable has not yet
    bool started_ = false;
    bool start_queued_ = false;
    bool removed_ = false;
    std::vector<Task> tasks_;
};

}

#include <pitstop/engine/GameObject.h>

template<class T>
T* pitstop::Component::get_component() const
{
    return object_->get_component<T>();
}
