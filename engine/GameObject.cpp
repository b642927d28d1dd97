/*
 * Answers path and lookup questions from the object's own parent link, child list and component
 * list, and hands activation and new components to the engine. Both ways of adding a component end
 * in the engine's adopt call, which gets the type's registry entry and its update flag. Lookups by
 * name pass over what is marked removed.
 */
#include <pitstop/engine/GameObject.h>

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

std::string GameObject::path() const
{
    std::string result = name_;
    for (auto* p = parent_; p; p = p->parent_)
        result = p->name_ + "/" + result;
    return result;
}

void GameObject::set_active(bool active) { engine_->set_object_active(*this, active); }

GameObject* GameObject::find_child(std::string_view path) const
{
    // Takes one name per turn: "Menu/Buy" finds the child "Menu", then "Buy" below it. The first
    // live child of a name wins, and an empty path gives this object.
    const GameObject* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto name = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* child : current->children_)
            if (!child->removed_ && child->name_ == name) {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view {} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

Component* GameObject::get_component(std::string_view type_name) const
{
    for (auto& c : components_)
        if (!c->removed() && c->type_name() == type_name)
            return c.get();
    return nullptr;
}

Component* GameObject::add_component(std::string_view type_name)
{
    auto* info = engine_->registry().find(type_name);
    if (!info)
        return nullptr;
    auto c = info->create();
    // Taken before the move, which empties c.
    auto* raw = c.get();
    engine_->adopt(std::move(c), *this, info, info->updates);
    return raw;
}

void GameObject::attach(std::shared_ptr<Component> component, const std::type_info& type, bool updates)
{
    engine_->adopt(std::move(component), *this, engine_->type_for(type), updates);
}

}
