#pragma once
// A scene object: a name, an active flag, a parent, children and components. Objects belong to the
// engine; keep an ObjectRef, never a raw pointer, across frames.

#include <pitstop/base/Math.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Forward.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pitstop {

// Whether T has a per-frame update of its own: the engine leaves the others out of the frame's update pass,
// so a scene of many components that only react to timers or events pays nothing per frame for them.
template<class T>
inline constexpr bool has_own_update = !std::is_same_v<decltype(&T::on_update), void (Component::*)()>;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    std::string path() const; // names from the root, joined by '/'

    bool active_self() const { return active_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Shows or hides the object, with the lifecycle calls of its subtree at once.
    void set_active(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // The descendant at a relative path of names joined by '/'.
    GameObject* find_child(std::string_view path) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template<class T>
    T* get_component() const
    {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    Component* get_component(std::string_view type_name) const;
    // Adds a component; its lifecycle calls run at once when the object is active in the hierarchy.
    template<class T, class... Args>
    T& add_component(Args&&... args)
    {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), typeid(T), has_own_update<T>);
        return ref;
    }
    Component* add_component(std::string_view type_name); // null when no such type is registered

    bool removed() const { return removed_; }
    bool is_template() const { return template_; }
    bool kept_across_scenes() const { return kept_; }

    // The object's own rotation, in degrees about its x, y and z axes.
    Vector3 rotation;
    void rotate(Vector3 degrees)
    {
        rotation.x += degrees.x;
        rotation.y += degrees.y;
        rotation.z += degrees.z;
    }

private:
    friend class Engine;
    void attach(std::shared_ptr<Component> component, const std::type_info& type, bool updates);

    Engine* engine_;
    std::string name_;
    bool active_ = true;
    bool active_in_hierarchy_ = false;
    bool removed_ = false;
    bool template_ = false;
    bool kept_ = false;
    bool in_scene_ = false; // placed in the hierarchy (not a template, not yet being built)
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    // Makes a fresh copy of this object as a template (set by the scene loader).
    std::function<GameObject*(Engine&)> recipe_;
};

}
