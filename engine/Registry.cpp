/*
 * Keeps the table of component types and turns loosely typed input, JSON values or scenario words,
 * into values that fields and operations accept. A type is registered once by name and C++ type,
 * after which its fields, operations and statics are looked up by name. A word for an operation
 * first becomes JSON and then passes the same check as a JSON argument. References and asset names
 * are resolved through the LoadContext given by the caller, and a value that does not fit comes
 * back as an error text instead of a result.
 */
#include <pitstop/engine/Registry.h>

#include <pitstop/engine/Engine.h>

#include <pitstop/base/StrictNumber.h>

#include <cmath>

namespace pitstop {

namespace {
// Scans in list order, so the first of two equal names wins. The result points into the list
// itself and is good only until that list grows.
template<class V>
auto* find_named(const V& list, std::string_view name)
{
    for (const auto& item : list)
        if (item.name == name)
            return &item;
    // The cast gives this return the same pointer type as the one above, which the deduced return
    // type requires; front() is not evaluated, so an empty list is fine.
    return static_cast<decltype(&list.front())>(nullptr);
}
}

const FieldInfo* TypeInfo::field(std::string_view n) const { return find_named(fields, n); }
const OperationInfo* TypeInfo::operation(std::string_view n) const { return find_named(operations, n); }
const StaticFieldInfo* TypeInfo::static_field(std::string_view n) const { return find_named(statics, n); }

TypeInfo& Registry::add(std::string name, std::type_index type, std::function<std::shared_ptr<Component>()> create)
{
    auto info = std::make_unique<TypeInfo>();
    // Copied, not moved, because the name is still needed as the map key below.
    info->name = name;
    info->create = std::move(create);
    // Every component has the field `enabled`.
    info->fields.push_back(FieldInfo {
        "enabled",
        [](Component& c, const Json& v, LoadContext&) -> Result<void> {
            // Numbers are refused too: 0 and 1 do not stand for false and true.
            if (!v.is_boolean())
                return Error { "expected true or false" };
            c.set_enabled(v.get<bool>());
            return {};
        },
        [](const Component& c) { return Json(c.enabled()); },
    });
    // Set afterwards because the initialiser above stops at the getter, leaving kind at its
    // default "value".
    info->fields.back().kind = "bool";
    auto& slot = by_name_[name];
    slot = std::move(info);
    // Read from the slot, since info is empty after the move. The entry lives on the heap, so this
    // pointer and the returned reference hold while other types are added.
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
    // The map is ordered, so the types come out sorted by name.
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
    // The largest signed 64-bit value rounds up to this double, 2 to the power 63.
    if (d == 9223372036854775808.0)
        return "9223372036854775807";
    // This limit is exact as a double, but lies beyond the whole-number branch below and would
    // otherwise print with an exponent.
    if (d == -9223372036854775808.0)
        return "-9223372036854775808";
    // The bound keeps the cast within long long. A limit such as 2147483647.0 prints without the
    // ".0" that the JSON text would add.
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
    // Settled before the general null check, because null is the right argument here and an error
    // for the other kinds.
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
        // Read as a scene setting is: a whole value written with a fraction or an exponent (3.0, 1e3) is taken.
        auto whole = [&]<class I>(I value) -> Result<Json> {
            switch (json_whole(given, value, true)) {
            case JsonWhole::Whole:
                // The 64-bit read accepts more than a narrower parameter holds: for an int,
                // 3000000000 reads as whole but exceeds 2147483647, so the break leads to the
                // range error below the switch.
                if (value < min || value > max)
                    break;
                return Json(value);
            case JsonWhole::OutOfRange: break;
            case JsonWhole::Fraction: return wrong("got the fraction " + given.dump());
            case JsonWhole::NotANumber: return wrong("got " + given.dump());
            }
            return wrong(given.dump() + " is out of range");
        };
        // An unsigned 64-bit parameter reaches past the signed numbers.
        return min >= 0 ? whole(std::uint64_t {}) : whole(std::int64_t {});
    }
    case ParameterKind::Number: {
        if (!given.is_number())
            return wrong("got " + given.dump());
        double d = given.get<double>();
        // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
        if (!(d >= min && d <= max))
            return wrong(given.dump() + " is out of range");
        // The JSON is passed on as given, so a whole 3 stays an integer here; operation_argument
        // makes it the parameter's C++ type.
        return given;
    }
    case ParameterKind::None: break;
    }
    return given;
}

Result<Json> OperationInfo::argument_from_word(std::string_view word) const
{
    // A number word becomes the JSON number it writes, so that it is checked as one given in a scene file
    // is; a whole number exactly, past 64 bits or with a fraction as a double. What no double holds is out
    // of range; any other word stays a string and is refused as one.
    auto as_number = [&]() -> Result<Json> {
        // The order keeps whole numbers exact: signed first, then unsigned for values above the
        // signed limit, and a double only for what neither takes.
        if (auto whole = parse_whole<std::int64_t>(word))
            return Json(*whole);
        if (auto unsigned_whole = parse_whole<std::uint64_t>(word))
            return Json(*unsigned_whole);
        if (auto number = parse_finite(word))
            return Json(*number);
        if (written_as_number(word))
            return Error { name + " takes " + parameter_text() + "; " + std::string(word) + " is out of range" };
        return Json(std::string(word));
    };
    switch (parameter) {
    // A word is never null, so this always yields the "takes no argument" error, even for an empty
    // word.
    case ParameterKind::None: return convert_argument(Json(std::string(word)));
    // No number reading here: the word 12 reaches a text operation as the string "12".
    case ParameterKind::Text: return convert_argument(Json(std::string(word)));
    case ParameterKind::Bool:
        // Only these two spellings count; "True" or "1" goes on as a string and is refused.
        if (word == "true" || word == "false")
            return Json(word == "true");
        return convert_argument(Json(std::string(word)));
    case ParameterKind::Integer:
    case ParameterKind::Number: {
        auto given = PITSTOP_TRY(as_number());
        return convert_argument(given);
    }
    }
    return convert_argument(Json(std::string(word)));
}

namespace detail {

std::string range_text(double min, double max) { return number_text(min) + " to " + number_text(max); }

std::string out_of_range(const Json& v, double min, double max)
{
    // For 300 given to an unsigned 8-bit field this reads "300 is out of range (0 to 255)".
    return v.dump() + " is out of range (" + range_text(min, max) + ")";
}

// "@path#Type" taken apart; an empty path for a null reference.
struct Reference {
    std::string_view path, type;
};

static Result<Reference> reference_text(const Json& v)
{
    if (v.is_null())
        return Reference {};
    if (!v.is_string())
        return Error { "expected a reference \"@path\"" };
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty() || s[0] != '@')
        return Error { "expected a reference \"@path\", got \"" + s + "\"" };
    std::string_view ref(s);
    ref.remove_prefix(1);
    auto hash = ref.find('#');
    // "@Menu/Buy#Store" gives the path "Menu/Buy" and the type "Store"; without a '#' the type is
    // empty. Both views point into the string held by the JSON value, which must outlive them.
    return Reference { ref.substr(0, hash), hash == std::string_view::npos ? std::string_view {} : ref.substr(hash + 1) };
}

Result<GameObject*> resolve_object(const Json& v, LoadContext& ctx)
{
    auto ref = PITSTOP_TRY(reference_text(v));
    // An empty path is a valid null reference, so the result is a null pointer and not an error.
    if (ref.path.empty())
        return nullptr;
    auto* o = ctx.find_object(ref.path);
    if (!o)
        return Error { "no object \"" + std::string(ref.path) + "\"" };
    return o;
}

Result<Component*> resolve_component(const Json& v, LoadContext& ctx, const std::function<bool(Component*)>& matches)
{
    auto ref = PITSTOP_TRY(reference_text(v));
    if (ref.path.empty())
        return nullptr;
    auto* o = ctx.find_object(ref.path);
    if (!o)
        return Error { "no object \"" + std::string(ref.path) + "\"" };
    // The first component that passes both tests is taken. Without a "#Type" only the caller's
    // predicate decides, so component order matters when several fit.
    for (auto& c : o->components())
        if ((ref.type.empty() || c->type_name() == ref.type) && matches(c.get()))
            return c.get();
    return Error { "object \"" + std::string(ref.path) + "\" has no component of the expected type"
        + (ref.type.empty() ? std::string() : " " + std::string(ref.type)) };
}

Json describe_object(const GameObject* object)
{
    if (!object)
        return Json(nullptr);
    // The path is written without the leading '@' that a reference needs when it is read.
    return Json(object->path());
}

}

Result<void> FieldCodec<PictureRef>::decode(const Json& v, PictureRef& out, LoadContext& ctx)
{
    if (v.is_null()) {
        out = nullptr;
        return {};
    }
    if (!v.is_string())
        return Error { "expected an asset name" };
    auto p = ctx.picture(v.get<std::string>());
    // Checked before anything is stored, so a failed lookup leaves the field's earlier picture in
    // place.
    if (!p)
        return Error { "no picture asset \"" + v.get<std::string>() + "\"" };
    out = std::move(p);
    return {};
}

Json FieldCodec<PictureRef>::encode(const PictureRef& v)
{
    if (!v)
        return Json(nullptr);
    // Downloaded pictures share this one word, so the output does not tell them apart.
    return Json(v->downloaded ? std::string("downloaded") : v->asset);
}

Result<void> FieldCodec<AudioClipRef>::decode(const Json& v, AudioClipRef& out, LoadContext& ctx)
{
    // Null clears the clip, while a wrong kind of value or an unknown asset leaves the old one
    // untouched.
    if (v.is_null()) {
        out = nullptr;
        return {};
    }
    if (!v.is_string())
        return Error { "expected an asset name" };
    auto c = ctx.clip(v.get<std::string>());
    if (!c)
        return Error { "no audio asset \"" + v.get<std::string>() + "\"" };
    out = std::move(c);
    return {};
}

Json FieldCodec<AudioClipRef>::encode(const AudioClipRef& v) { return v ? Json(v->name) : Json(nullptr); }

}
