/*
 * Reads button bindings from scene JSON, writes them back and runs them on a press. Decoding
 * resolves the target object and fits the argument to the operation's parameter, so press() can
 * pass the stored value straight on. Both look the operation up by name among the target's
 * components; press() looks again each time, since those components can change after loading.
 */
#include <pitstop/engine/ui/Button.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

Result<void> FieldCodec<ButtonBinding>::decode(const Json& v, ButtonBinding& out, LoadContext& ctx)
{
    if (!v.is_object())
        return Error { "expected {\"target\": \"@path#Type\", \"call\": \"Operation\", \"arg\": ...}" };
    // Filled locally and moved to out at the end, so a failed decode leaves out untouched.
    ButtonBinding b;
    if (!v.contains("target") || !v.contains("call") || !v["call"].is_string())
        return Error { "a binding needs \"target\" and \"call\"" };
    auto target = detail::resolve_object(v["target"], ctx);
    if (!target)
        return Error { "target: " + target.error() };
    b.target = *target;
    if (!b.target)
        return Error { "target: a binding needs an object" };
    auto ref = v["target"].get<std::string>();
    // "@Canvas/Shop#Slider" gives the type "Slider"; without a '#' the type stays empty and
    // matches any component.
    if (auto hash = ref.find('#'); hash != std::string::npos) {
        b.target_type = ref.substr(hash + 1);
        if (!b.target->get_component(b.target_type))
            return Error { "target: object \"" + b.target->path() + "\" has no " + b.target_type };
    }
    b.call = v["call"].get<std::string>();
    if (v.contains("arg")) {
        b.arg = v["arg"];
        if (b.arg.is_string())
            b.arg = ctx.expand(b.arg.get<std::string>());
        else if (!b.arg.is_number() && !b.arg.is_null())
            return Error { "arg: expected a number or a string" };
    }
    for (auto& unknown : v.items())
        if (unknown.key() != "target" && unknown.key() != "call" && unknown.key() != "arg")
            return Error { "unknown member \"" + unknown.key() + "\" in a binding" };
    // The operation the press will run, found as press() finds it; its argument must fit its parameter. One
    // that is not there yet is reported when the button is pressed.
    for (auto& c : b.target->components()) {
        if (c->removed() || (!b.target_type.empty() && c->type_name() != b.target_type))
            continue;
        // Stops at the first match, as press() does; going on could fit the argument to another
        // component's parameter.
        if (const auto* op = c->type().operation(b.call)) {
            auto arg = op->convert_argument(b.arg);
            if (!arg)
                return Error { "arg: " + c->type_name() + "." + arg.error() };
            b.arg = std::move(*arg);
            break;
        }
    }
    out = std::move(b);
    return {};
}

Json FieldCodec<ButtonBinding>::encode(const ButtonBinding& v)
{
    Json j;
    j["target"] = v.target ? v.target->path() + (v.target_type.empty() ? "" : "#" + v.target_type) : "";
    j["call"] = v.call;
    // A missing arg decodes to null, so a null one is left out.
    if (!v.arg.is_null())
        j["arg"] = v.arg;
    return j;
}

Button::ListenerId Button::add_listener(std::function<void()> listener)
{
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later listener.
    listeners_.emplace_back(next_id_, std::move(listener));
    return next_id_++;
}

void Button::remove_listener(ListenerId id)
{
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Button::remove_all_listeners() { listeners_.clear(); }

void Button::press()
{
    ++presses;
    // Keeps this button alive until the end, even if a binding or listener drops the last other
    // reference to it.
    auto guard = shared_from_this();
    // Loops over a copy, because an operation may change onClick while it runs.
    for (const auto& binding : std::vector<ButtonBinding>(onClick)) {
        auto* target = binding.target.get();
        if (!target) {
            log_error("Button " + object().name() + ": the target of " + binding.call + " is gone");
            continue;
        }
        Component* component = nullptr;
        const OperationInfo* op = nullptr;
        for (auto& c : target->components()) {
            if (c->removed() || (!binding.target_type.empty() && c->type_name() != binding.target_type))
                continue;
            // op stays null until a component has the operation, so null after the loop means none
            // had it.
            if ((op = c->type().operation(binding.call))) {
                component = c.get();
                break;
            }
        }
        if (!op) {
            log_error("Button " + object().name() + ": no operation " + binding.call + " on " + target->path());
            continue;
        }
        engine().guarded(*component, binding.call.c_str(), [&] { op->call(*component, binding.arg); });
    }
    // Copied after the bindings ran: listeners they added run in this press, while a change made
    // by a listener counts from the next.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners)
        engine().guarded(*this, "listener", listener);
}

void Button::register_type(Registry& r)
{
    TypeBuilder<Button>(r, "Button")
        .field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .state("presses", &Button::presses)
        .op("Press", &Button::press);
}

}
