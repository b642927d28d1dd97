#pragma once
// The JSON-to-record reader: fills a record's fields from the JSON members of the same names.
//
//   struct Credentials {
//       std::string Gameurl1, Gameurl2;
//       static void describe(RecordSchema<Credentials>& s)
//       { s.field("Gameurl1", &Credentials::Gameurl1); s.field("Gameurl2", &Credentials::Gameurl2); }
//   };
//   Credentials c;
//   if (auto read = read_record(body, c); !read) ... read.error() // c is untouched
//
// Rules:
// - The document must be exactly one JSON object (surrounding white space allowed); anything else, a NUL byte
//   after the object included, is rejected.
// - Members are matched to fields by exact, case-sensitive name. Members without a field are ignored.
// - A missing member leaves its field as it was. A member whose value is null counts as missing too.
// - A member of the wrong kind rejects the whole document, and the record is left unchanged:
//     std::string      a JSON string
//     bool             true or false (numbers are not truth values)
//     integer fields   an integral JSON number that fits the field's type (3.0 and 3.5 are rejected)
//     float / double   any JSON number (an integer converts); a value beyond a float's range is rejected
//     std::vector<T>   a JSON array whose every element fits T (a null element is rejected)
//     a record         a JSON object, read by the same rules (a type with a static describe)
// - Duplicate member names: the last one counts (the parser keeps the last).

#include <pitstop/base/Result.h>
#include <pitstop/base/JsonText.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pitstop {


template<class R>
class RecordSchema;

template<class T>
concept DescribedRecord = requires(RecordSchema<T>& s) { T::describe(s); };

namespace json_record_detail {

inline Error expected(std::string_view where, std::string_view what)
{
    return Error { std::string(where) + ": expected " + std::string(what) };
}

template<class T>
Result<void> read_value(const nlohmann::json& j, T& out, const std::string& where);

template<class T>
struct IsVector : std::false_type { };
template<class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type { };

}

template<class R>
class RecordSchema {
public:
    template<class T>
    void field(std::string_view name, T R::*member)
    {
        readers_.push_back([name = std::string(name), member](const nlohmann::json& object, R& out,
                               const std::string& where) -> Result<void> {
            auto it = object.find(name);
            if (it == object.end() || it->is_null())
                return {};
            return json_record_detail::read_value(*it, out.*member, where + name);
        });
    }

    // Reads into `out` member by member; the caller works on a copy so a rejection leaves nothing behind.
    Result<void> read(const nlohmann::json& object, R& out, const std::string& where) const
    {
        for (const auto& reader : readers_)
            PITSTOP_TRY(reader(object, out, where));
        return {};
    }

private:
    std::vector<std::function<Result<void>(const nlohmann::json&, R&, const std::string&)>> readers_;
};

namespace json_record_detail {

template<class T>
Result<void> read_value(const nlohmann::json& j, T& out, const std::string& where)
{
    if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string())
            return expected(where, "a string");
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            return expected(where, "true or false");
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        switch (json_whole(j, out)) {
        case JsonWhole::Whole: break;
        case JsonWhole::OutOfRange: return expected(where, "an integer in range");
        case JsonWhole::Fraction:
        case JsonWhole::NotANumber: return expected(where, "an integer");
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number())
            return expected(where, "a number");
        double v = j.get<double>();
        if (std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return expected(where, "a number in range");
        out = static_cast<T>(v);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array())
            return expected(where, "an array");
        T items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item {};
            PITSTOP_TRY(read_value(j[i], item, where + "[" + std::to_string(i) + "]"));
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (DescribedRecord<T>) {
        if (!j.is_object())
            return expected(where, "an object");
        RecordSchema<T> schema;
        T::describe(schema);
        T copy = out;
        PITSTOP_TRY(schema.read(j, copy, where + "."));
        out = std::move(copy);
    } else {
        static_assert(sizeof(T) == 0, "read_record: unsupported field type");
    }
    return {};
}

}

// Takes a parsed document. (A template, so that a std::string argument picks the text overload below
// instead of converting to a JSON string value.)
template<DescribedRecord R, class Json>
    requires std::same_as<Json, nlohmann::json>
Result<void> read_record(const Json& json, R& out)
{
    if (!json.is_object())
        return json_record_detail::expected("document", "a JSON object");
    RecordSchema<R> schema;
    R::describe(schema);
    R copy = out;
    PITSTOP_TRY(schema.read(json, copy, ""));
    out = std::move(copy);
    return {};
}

template<DescribedRecord R>
Result<void> read_record(std::string_view text, R& out)
{
    auto json = parse_json_text(text);
    if (!json)
        return json_record_detail::expected("document", "valid JSON");
    return read_record(*json, out);
}

}
