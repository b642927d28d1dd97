#include <pitstop/engine/Registry.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

namespace {
template<class V>
auto* find_named(const V& list, std::string_view name)
{
    for (const auto& item : list)
        if (item.name == name)
            return &item;
    return static_cast<decltype(&list.front())>(nullptr);
}
}

const FieldInfo* TypeInfo::field(std::string_view n) const { return find_named(fields, n); }
const OperationInfo* TypeInfo::operation(std::string_view n) const { return find_named(operations, n); }
const StaticFieldInfo* TypeInfo::static_field(std::string_view n) const { return find_named(statics, n); }

TypeInfo& Registry::add(std::string name, std::type_index type, std::function<std::shared_ptr<Component>()> create)
{
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->create = std::move(create);
    // Every component has the field `enabled`.
    info->fields.push_back(FieldInfo {
        "enabled",
        [](Component& c, const Json& v, LoadContext&) -> FieldError {
            if (!v.is_boolean())
                return "expected true or false";
            c.set_enabled(v.get<bool>());
            return std::nullopt;
        },
        [](const Component& c) { return Json(c.enabled()); },
    });
    info->fields.back().kind = "bool";
    auto& slot = by_name_[name];
    slot = std::move(info);
    by_type_[type] = slot.get();
    return *slot;
}

const TypeInfo* Registry::find(std::string_view name) const
{
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const
{
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const
{
    std::vector<const TypeInfo*> out;
    for (auto& [_, info] : by_name_)
        out.push_back(info.get());
    return out;
}

namespace detail {

static FieldError reference_text(const Json& v, std::string_view& path, std::string_view& type)
{
    if (v.is_null()) {
        path = {};
        return std::nullopt;
    }
    if (!v.is_string())
        return "expected a reference \"@path\"";
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s[0] != '@')
        return "expected a reference \"@path\", got \"" + s + "\"";
    std::string_view ref(s);
    ref.remove_prefix(1);
    auto hash = ref.find('#');
    path = ref.substr(0, hash);
    type = hash == std::string_view::npos ? std::string_view {} : ref.substr(hash + 1);
    return std::nullopt;
}

GameObject* resolve_object(const Json& v, LoadContext& ctx, FieldError& error)
{
    std::string_view path, type;
    error = reference_text(v, path, type);
    if (error || path.empty())
        return nullptr;
    auto* o = ctx.find_object(path);
    if (!o)
        error = "no object \"" + std::string(path) + "\"";
    return o;
}

Component* resolve_component(
    const Json& v, LoadContext& ctx, FieldError& error, const std::function<bool(Component*)>& matches)
{
    std::string_view path, type;
    error = reference_text(v, path, type);
    if (error || path.empty())
        return nullptr;
    auto* o = ctx.find_object(path);
    if (!o) {
        error = "no object \"" + std::string(path) + "\"";
        return nullptr;
    }
    for (auto& c : o->components())
        if ((type.empty() || c->type_name() == type) && matches(c.get()))
            return c.get();
    error = "object \"" + std::string(path) + "\" has no component of the expected type"
        + (type.empty() ? std::string() : " " + std::string(type));
    return nullptr;
}

Json describe_object(const GameObject* object)
{
    if (!object)
        return Json(nullptr);
    return Json(object->path());
}

}

FieldError FieldCodec<PictureRef>::decode(const Json& v, PictureRef& out, LoadContext& ctx)
{
    if (v.is_null()) {
        out = nullptr;
        return std::nullopt;
    }
    if (!v.is_string())
        return "expected an asset name";
    auto p = ctx.picture(v.get<std::string>());
    if (!p)
        return "no picture asset \"" + v.get<std::string>() + "\"";
    out = std::move(p);
    return std::nullopt;
}

Json FieldCodec<PictureRef>::encode(const PictureRef& v)
{
    if (!v)
        return Json(nullptr);
    return Json(v->downloaded ? std::string("downloaded") : v->asset);
}

FieldError FieldCodec<AudioClipRef>::decode(const Json& v, AudioClipRef& out, LoadContext& ctx)
{
    if (v.is_null()) {
        out = nullptr;
        return std::nullopt;
    }
    if (!v.is_string())
        return "expected an asset name";
    auto c = ctx.clip(v.get<std::string>());
    if (!c)
        return "no audio asset \"" + v.get<std::string>() + "\"";
    out = std::move(c);
    return std::nullopt;
}

Json FieldCodec<AudioClipRef>::encode(const AudioClipRef& v) { return v ? Json(v->name) : Json(nullptr); }

}
