#include <pitstop/engine/Registry.h>

#include <pitstop/engine/Engine.h>

#include <charconv>
#include <cmath>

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

namespace {

std::string number_text(double d)
{
    // The limits of 64-bit types are not exact doubles; name them as the types do.
    if (d == 18446744073709551616.0)
        return "18446744073709551615";
    if (d == 9223372036854775808.0)
        return "9223372036854775807";
    if (d == -9223372036854775808.0)
        return "-9223372036854775808";
    if (d == std::floor(d) && std::fabs(d) < 1e18)
        return std::to_string(static_cast<long long>(d));
    return Json(d).dump();
}

}

std::string OperationInfo::parameter_text() const
{
    switch (parameter) {
    case ParameterKind::None: return "no argument";
    case ParameterKind::Bool: return "a true / false argument";
    case ParameterKind::Integer: return "a whole-number argument from " + detail::range_text(min, max);
    case ParameterKind::Number: return "a number argument";
    case ParameterKind::Text: return "a text argument";
    }
    return "an argument";
}

Result<Json> OperationInfo::convert_argument(const Json& given) const
{
    auto wrong = [&](const std::string& what) -> Result<Json> {
        return Error { name + " takes " + parameter_text() + "; " + what };
    };
    if (parameter == ParameterKind::None) {
        if (!given.is_null())
            return wrong("got " + given.dump());
        return Json();
    }
    if (given.is_null())
        return wrong("got none");
    switch (parameter) {
    case ParameterKind::Bool:
        if (!given.is_boolean())
            return wrong("got " + given.dump());
        return given;
    case ParameterKind::Text:
        if (!given.is_string())
            return wrong("got " + given.dump());
        return given;
    case ParameterKind::Integer: {
        if (!given.is_number())
            return wrong("got " + given.dump());
        if (given.is_number_unsigned() || given.is_number_integer()) {
            bool fits = given.is_number_unsigned() ? given.get<std::uint64_t>() <= static_cast<std::uint64_t>(max)
                                                   : given.get<std::int64_t>() >= min && given.get<std::int64_t>() <= max;
            if (!fits)
                return wrong(given.dump() + " is out of range");
            return given;
        }
        double d = given.get<double>();
        if (!(d >= min && d < max + 1.0))
            return wrong(given.dump() + " is out of range");
        if (d != std::floor(d))
            return wrong("got the fraction " + given.dump());
        return Json(static_cast<std::int64_t>(d));
    }
    case ParameterKind::Number: {
        if (!given.is_number())
            return wrong("got " + given.dump());
        double d = given.get<double>();
        if (!(d >= min && d <= max))
            return wrong(given.dump() + " is out of range");
        return given;
    }
    case ParameterKind::None: break;
    }
    return given;
}

Result<Json> OperationInfo::argument_from_word(std::string_view word) const
{
    auto as_number = [&]() -> std::optional<Json> {
        std::string_view w = word;
        if (!w.empty() && w.front() == '+')
            w.remove_prefix(1);
        std::int64_t i = 0;
        if (auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i); ec == std::errc() && end == w.data() + w.size() && !w.empty())
            return Json(i);
        double d = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
        if (w.empty() || end != w.data() + w.size())
            return std::nullopt;
        if (std::isnan(d))
            return std::nullopt;
        if (ec == std::errc::result_out_of_range || !std::isfinite(d))
            return Json(std::numeric_limits<double>::infinity()); // refused below as out of range
        if (ec != std::errc())
            return std::nullopt;
        return Json(d);
    };
    switch (parameter) {
    case ParameterKind::None: return convert_argument(Json(std::string(word)));
    case ParameterKind::Text: return convert_argument(Json(std::string(word)));
    case ParameterKind::Bool:
        if (word == "true" || word == "false")
            return Json(word == "true");
        return convert_argument(Json(std::string(word)));
    case ParameterKind::Integer:
    case ParameterKind::Number:
        if (auto n = as_number()) {
            if (n->is_number_float() && !std::isfinite(n->get<double>()))
                return Error { name + " takes " + parameter_text() + "; " + std::string(word) + " is out of range" };
            return convert_argument(*n);
        }
        return convert_argument(Json(std::string(word)));
    }
    return convert_argument(Json(std::string(word)));
}

namespace detail {

std::string range_text(double min, double max) { return number_text(min) + " to " + number_text(max); }

std::string out_of_range(const Json& v, double min, double max)
{
    return v.dump() + " is out of range (" + range_text(min, max) + ")";
}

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
