#pragma once
// What the engine, the scene loader and the scenario runner know about each component type: how to make
// one, its settings and working state by field name, its public operations by name (for button bindings,
// timed calls and `call`), and its class-wide fields (for `expect static`).
//
//   void register_store_components(Registry& r)
//   {
//       TypeBuilder<Store>(r, "Store")
//           .field("price", &Store::price)      // a setting: scene files write it, `expect field` reads it
//           .state("selected", &Store::selected) // working state: read only
//           .op("Buy", &Store::Buy)             // void(), void(int), void(float), void(std::string)
//           .static_field("count", [](Engine& e) { return nlohmann::json(e.globals<StoreGlobals>().count); });
//   }
//
// Field values travel as JSON: numbers, strings, booleans, arrays; references are "@path" or
// "@path#Type"; enumerations take their member name or number (declare `enum_members` for them, below).

#include <pitstop/base/JsonText.h>
#include <pitstop/base/Result.h>
#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Ref.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pitstop {

using Json = nlohmann::json;

// Resolves what settings refer to while a scene or template loads.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // `path` is the reference without its leading '@' and without a '#Type' suffix.
    virtual GameObject* find_object(std::string_view path) = 0;
    virtual PictureRef picture(std::string_view asset) = 0; // null when there is no such asset
    virtual AudioClipRef clip(std::string_view asset) = 0;
    virtual std::string expand(std::string_view text) = 0;  // replaces ${server}
};

// An error message, or nothing when the value was taken.
using FieldError = std::optional<std::string>;

struct FieldInfo {
    std::string name;
    std::function<FieldError(Component&, const Json&, LoadContext&)> set; // empty for read-only state
    std::function<Json(const Component&)> get;
    // For `pitstop types`: the value's type (int, string, list of ...) and an enumeration's member names.
    std::string kind = "value";
    std::vector<std::string> members;
};

// What a public operation takes: nothing, or one argument of this kind.
enum class ParameterKind { None, Bool, Integer, Number, Text };

struct OperationInfo {
    std::string name;
    std::function<void(Component&, const Json& arg)> call; // arg as `convert_argument` returns it
    ParameterKind parameter = ParameterKind::None;
    double min = 0, max = 0; // the range of an Integer or Number parameter

    // The argument checked against the parameter and made what `call` takes: null for none; a whole number in
    // range for an integer; a finite number in range for a number; a string for text; true / false. An
    // argument given to an operation that takes none, or missing for one that takes one, is an error too.
    Result<Json> convert_argument(const Json& given) const;
    // The same from a word as a scenario writes it ("12", "0.5", "Gold", "true").
    Result<Json> argument_from_word(std::string_view word) const;
    // "no argument", "an int argument", ... for messages.
    std::string parameter_text() const;
};

struct StaticFieldInfo {
    std::string name;
    std::function<Json(Engine&)> get;
};

struct TypeInfo {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<StaticFieldInfo> statics;
    bool updates = true; // the type has a per-frame update of its own

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    const StaticFieldInfo* static_field(std::string_view n) const;
};

class Registry {
public:
    TypeInfo& add(std::string name, std::type_index type, std::function<std::shared_ptr<Component>()> create);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

// Enumerations: declare, next to the enum, a function found by argument-dependent lookup:
//   inline std::span<const EnumMember<AdLocation>> enum_members(AdLocation) { static constexpr ... }
template<class E>
struct EnumMember {
    E value;
    const char* name;
};

// How a field's C++ type reads from and writes to JSON. Specialised below for the kinds scenes use.
template<class T, class = void>
struct FieldCodec;

namespace detail {
FieldError expect_number(const Json& v);
Component* resolve_component(const Json& v, LoadContext& ctx, FieldError& error,
    const std::function<bool(Component*)>& matches);
GameObject* resolve_object(const Json& v, LoadContext& ctx, FieldError& error);
Json describe_object(const GameObject* object);
// The object holding a referenced component, as `expect` shows it; null when there is none.
template<class T>
Json describe_component(const Ref<T>& component)
{
    auto* c = component.get();
    return c ? describe_object(&c->object()) : Json(nullptr);
}
}

namespace detail {
// "MIN to MAX", and "V is out of range (MIN to MAX)" for a number that does not fit where it goes.
std::string range_text(double min, double max);
std::string out_of_range(const Json& v, double min, double max);
}

template<class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static FieldError decode(const Json& v, T& out, LoadContext&)
    {
        constexpr double min = static_cast<double>(std::numeric_limits<T>::lowest());
        constexpr double max = static_cast<double>(std::numeric_limits<T>::max());
        switch (json_whole(v, out, true)) {
        case JsonWhole::Whole: return std::nullopt;
        case JsonWhole::OutOfRange: return detail::out_of_range(v, min, max);
        case JsonWhole::Fraction:
        case JsonWhole::NotANumber: break;
        }
        return "expected a whole number, got " + v.dump();
    }
    static Json encode(const T& v) { return Json(v); }
};

template<class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static FieldError decode(const Json& v, T& out, LoadContext&)
    {
        constexpr double max = static_cast<double>(std::numeric_limits<T>::max());
        if (!v.is_number())
            return "expected a number, got " + v.dump();
        double d = v.get<double>();
        if (!(d >= -max && d <= max))
            return detail::out_of_range(v, -max, max);
        out = static_cast<T>(d);
        return std::nullopt;
    }
    static Json encode(const T& v) { return Json(v); }
};

template<>
struct FieldCodec<bool> {
    static FieldError decode(const Json& v, bool& out, LoadContext&)
    {
        if (!v.is_boolean())
            return "expected true or false";
        out = v.get<bool>();
        return std::nullopt;
    }
    static Json encode(const bool& v) { return Json(v); }
};

template<>
struct FieldCodec<std::string> {
    static FieldError decode(const Json& v, std::string& out, LoadContext& ctx)
    {
        if (!v.is_string())
            return "expected a string";
        out = ctx.expand(v.get<std::string>());
        return std::nullopt;
    }
    static Json encode(const std::string& v) { return Json(v); }
};

template<class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldError decode(const Json& v, E& out, LoadContext&)
    {
        for (const auto& m : enum_members(E {})) {
            if ((v.is_string() && v.get<std::string>() == m.name)
                || (v.is_number_integer() && v.get<long long>() == static_cast<long long>(m.value))) {
                out = m.value;
                return std::nullopt;
            }
        }
        std::string members;
        for (const auto& m : enum_members(E {}))
            members += (members.empty() ? "" : ", ") + std::string(m.name);
        return (v.is_string() ? "\"" + v.get<std::string>() + "\"" : v.dump()) + " is not a member of the enumeration ("
            + members + ")";
    }
    static Json encode(const E& v)
    {
        for (const auto& m : enum_members(E {}))
            if (m.value == v)
                return Json(m.name);
        return Json(static_cast<long long>(v));
    }
};

template<>
struct FieldCodec<ObjectRef> {
    static FieldError decode(const Json& v, ObjectRef& out, LoadContext& ctx)
    {
        FieldError error;
        out = detail::resolve_object(v, ctx, error);
        return error;
    }
    static Json encode(const ObjectRef& v) { return detail::describe_object(v.get()); }
};

template<class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>> {
    static FieldError decode(const Json& v, Ref<T>& out, LoadContext& ctx)
    {
        FieldError error;
        auto* c = detail::resolve_component(
            v, ctx, error, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        out = Ref<T>(dynamic_cast<T*>(c));
        return error;
    }
    static Json encode(const Ref<T>& v) { return detail::describe_component(v); }
};

template<>
struct FieldCodec<PictureRef> {
    static FieldError decode(const Json& v, PictureRef& out, LoadContext& ctx);
    static Json encode(const PictureRef& v);
};

template<>
struct FieldCodec<AudioClipRef> {
    static FieldError decode(const Json& v, AudioClipRef& out, LoadContext& ctx);
    static Json encode(const AudioClipRef& v);
};

template<class T>
struct FieldCodec<std::vector<T>> {
    static FieldError decode(const Json& v, std::vector<T>& out, LoadContext& ctx)
    {
        if (!v.is_array())
            return "expected an array";
        std::vector<T> result(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            if (auto e = FieldCodec<T>::decode(v[i], result[i], ctx))
                return "element " + std::to_string(i) + ": " + *e;
        out = std::move(result);
        return std::nullopt;
    }
    static Json encode(const std::vector<T>& v)
    {
        Json a = Json::array();
        for (const auto& e : v)
            a.push_back(FieldCodec<T>::encode(e));
        return a;
    }
};

// The kind and range of an operation's parameter type.
template<class A>
void describe_parameter(OperationInfo& info)
{
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string>) {
        info.parameter = ParameterKind::Text;
    } else if constexpr (std::is_same_v<D, bool>) {
        info.parameter = ParameterKind::Bool;
    } else if constexpr (std::is_integral_v<D>) {
        info.parameter = ParameterKind::Integer;
        info.min = static_cast<double>(std::numeric_limits<D>::lowest());
        info.max = static_cast<double>(std::numeric_limits<D>::max());
    } else if constexpr (std::is_floating_point_v<D>) {
        info.parameter = ParameterKind::Number;
        info.min = static_cast<double>(std::numeric_limits<D>::lowest());
        info.max = static_cast<double>(std::numeric_limits<D>::max());
    } else {
        static_assert(sizeof(D) == 0, "operations take no argument, a number, a truth value or a string");
    }
}

// An argument that OperationInfo::convert_argument has checked, as the operation's parameter type. Callers inside the
// game hand over values of the right kind; anything else becomes the type's zero, never an out-of-range cast.
template<class A>
std::decay_t<A> operation_argument(const Json& arg)
{
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string>) {
        return arg.is_string() ? arg.get<std::string>() : std::string();
    } else if constexpr (std::is_same_v<D, bool>) {
        return arg.is_boolean() && arg.get<bool>();
    } else if constexpr (std::is_arithmetic_v<D>) {
        if (!arg.is_number())
            return D {};
        if constexpr (std::is_integral_v<D>) {
            if (arg.is_number_integer()) {
                if (arg.is_number_unsigned()) {
                    auto u = arg.get<std::uint64_t>();
                    return u <= static_cast<std::uint64_t>(std::numeric_limits<D>::max()) ? static_cast<D>(u) : D {};
                }
                auto i = arg.get<std::int64_t>();
                return std::in_range<D>(i) ? static_cast<D>(i) : D {};
            }
        }
        double d = arg.get<double>();
        if (!(d >= static_cast<double>(std::numeric_limits<D>::lowest()) && d <= static_cast<double>(std::numeric_limits<D>::max())))
            return D {};
        return static_cast<D>(d);
    }
}

// How `pitstop types` names a field's or an argument's C++ type, and the members of an enumeration.
template<class T>
struct IsRef : std::false_type {};
template<class T>
struct IsRef<Ref<T>> : std::true_type {};

template<class F>
void describe_kind(std::string& kind, std::vector<std::string>& members)
{
    using D = std::decay_t<F>;
    if constexpr (std::is_same_v<D, bool>) {
        kind = "bool";
    } else if constexpr (std::is_enum_v<D>) {
        kind = "enum";
        for (const auto& m : enum_members(D {}))
            members.emplace_back(m.name);
    } else if constexpr (std::is_integral_v<D>) {
        kind = sizeof(D) > 4 ? "long" : "int";
    } else if constexpr (std::is_floating_point_v<D>) {
        kind = "number";
    } else if constexpr (std::is_same_v<D, std::string>) {
        kind = "string";
    } else if constexpr (std::is_same_v<D, ObjectRef>) {
        kind = "object reference";
    } else if constexpr (IsRef<D>::value) {
        kind = "component reference";
    } else if constexpr (std::is_same_v<D, PictureRef>) {
        kind = "picture";
    } else if constexpr (std::is_same_v<D, AudioClipRef>) {
        kind = "audio clip";
    } else if constexpr (requires { typename D::value_type; typename D::allocator_type; }) {
        describe_kind<typename D::value_type>(kind, members);
        kind = "list of " + kind;
    }
}

template<class T>
class TypeBuilder {
public:
    TypeBuilder(Registry& registry, std::string name)
        : info_(registry.add(std::move(name), typeid(T), [] { return std::make_shared<T>(); }))
    {
        info_.updates = has_own_update<T>;
    }

    // A setting, written by scene files and read by `expect field`.
    template<class F>
    TypeBuilder& field(std::string name, F T::*member)
    {
        info_.fields.push_back(FieldInfo {
            std::move(name),
            [member](Component& c, const Json& v, LoadContext& ctx) {
                return FieldCodec<F>::decode(v, static_cast<T&>(c).*member, ctx);
            },
            [member](const Component& c) { return FieldCodec<F>::encode(static_cast<const T&>(c).*member); },
        });
        describe_kind<F>(info_.fields.back().kind, info_.fields.back().members);
        return *this;
    }
    // Working state, read only.
    template<class F>
    TypeBuilder& state(std::string name, F T::*member)
    {
        info_.fields.push_back(FieldInfo { std::move(name), {},
            [member](const Component& c) { return FieldCodec<F>::encode(static_cast<const T&>(c).*member); } });
        describe_kind<F>(info_.fields.back().kind, info_.fields.back().members);
        return *this;
    }
    TypeBuilder& state(std::string name, std::function<Json(const T&)> get)
    {
        info_.fields.push_back(FieldInfo {
            std::move(name), {}, [get = std::move(get)](const Component& c) { return get(static_cast<const T&>(c)); } });
        return *this;
    }

    // A public operation of the class or of a base it inherits the operation from.
    template<class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& op(std::string name, void (B::*fn)())
    {
        info_.operations.push_back(
            OperationInfo { std::move(name), [fn](Component& c, const Json&) { (static_cast<T&>(c).*fn)(); } });
        return *this;
    }
    template<class B, class A>
        requires std::is_base_of_v<B, T>
    TypeBuilder& op(std::string name, void (B::*fn)(A))
    {
        OperationInfo info { std::move(name), [fn](Component& c, const Json& arg) {
                                (static_cast<T&>(c).*fn)(operation_argument<A>(arg));
                            } };
        describe_parameter<A>(info);
        info_.operations.push_back(std::move(info));
        return *this;
    }

    // A class-wide field, read by `expect static Type.field`.
    TypeBuilder& static_field(std::string name, std::function<Json(Engine&)> get)
    {
        info_.statics.push_back(StaticFieldInfo { std::move(name), std::move(get) });
        return *this;
    }

private:
    TypeInfo& info_;
};

}
