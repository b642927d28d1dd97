/*
 * Forwards a component's requests for tasks, timed calls and logging to its engine, passing itself
 * as the owner so that tasks and timed calls end with it. Enabling is shared: the flag is kept
 * here, and the engine makes the lifecycle calls if the object is visible.
 */
#include <pitstop/engine/Component.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace pitstop {

Component::~Component() = default;

Services& Component::services() const { return engine().services(); }

void Component::used_before_added() const
{
    // Nothing can be logged without the engine, so the line goes to standard error.
    std::fprintf(stderr, "pitstop: a component (%s) was used before it was added to an object "
                         "(GameObject::add_component gives it its engine)\n",
        type_ ? type_->name.c_str() : typeid(*this).name());
    std::abort();
}

const std::string& Component::type_name() const { return type_->name; }

bool Component::active_and_enabled() const
{
    // object_ is null until Engine::adopt sets it, so a component that has not joined an object
    // gives false.
    return enabled_ && !removed_ && object_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled)
{
    if (enabled_ == enabled || removed_)
        return;
    // Stored before the engine is called, because enable_component returns early while the flag is
    // false. On a hidden object only the flag changes, and activate_tree reads it when the object
    // is shown.
    enabled_ = enabled;
    if (!object_ || !object_->active_in_hierarchy())
        return;
    if (enabled)
        engine().enable_component(*this);
    else
        engine().disable_component(*this);
}

void Component::start_task(Task<> task) { engine().start_task(*this, std::move(task)); }

void Component::schedule(std::string_view operation, double delay)
{
    engine().schedule(*this, std::string(operation), delay);
}

void Component::schedule(std::function<void()> call, double delay) { engine().schedule(*this, std::move(call), delay); }

void Component::schedule_repeating(std::function<void()> call, double first_delay, double period)
{
    engine().schedule(*this, std::move(call), first_delay, period);
}

void Component::schedule_repeating(std::string_view operation, double first_delay, double period)
{
    engine().schedule(*this, std::string(operation), first_delay, period);
}

void Component::log_info(std::string_view text) const { engine().log().info(text); }

void Component::log_error(std::string_view text) const { engine().log().error(text); }

}
