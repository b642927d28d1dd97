#pragma once
// A UI button. A press runs the scene's bindings in order, then the listeners added from code.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Registry.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pitstop {

// A scene binding: call `call` on the target component (or, without a '#Type', on the first component of the
// target object that has the operation), with an optional argument.
struct ButtonBinding {
    ObjectRef target;
    std::string target_type;
    std::string call;
    Json arg;
};

template<>
struct FieldCodec<ButtonBinding> {
    static Result<void> decode(const Json& v, ButtonBinding& out, LoadContext& ctx);
    static Json encode(const ButtonBinding& v);
};

class Button : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    using ListenerId = std::uint64_t;

    std::vector<ButtonBinding> onClick;
    bool interactable = true;
    std::int64_t presses = 0;

    ListenerId add_listener(std::function<void()> listener);
    void remove_listener(ListenerId id);
    void remove_all_listeners();
    std::size_t listener_count() const { return listeners_.size(); }

    void press();

private:
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
    ListenerId next_id_ = 1;
};

}
