#pragma once
// Reads one outside document (ad configuration, catalogue, link and house documents, remote settings,
// scene files, scenarios' values) as standard JSON readers do: the whole text is exactly one JSON value
// with only white space around it, or it is refused.
//
//   auto doc = parse_json_text(body);
//   if (!doc) log.error(doc.error());    // "line 1, column 12: ..." where the text went wrong
//
// nlohmann's parser takes a NUL byte for the end of its input, so "{}" followed by a NUL and anything
// would read as "{}"; no valid JSON text holds a NUL, so one anywhere is refused here. `max_depth` above 0
// also refuses arrays and objects nested deeper than that, for callers that walk or write the value back
// recursively (the parse itself does not recurse).

#include <pitstop/base/Result.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

namespace pitstop {

Result<nlohmann::json> parse_json_text(std::string_view text, int max_depth = 0);
// The same, keeping the members in document order.
Result<nlohmann::ordered_json> parse_ordered_json_text(std::string_view text, int max_depth = 0);

// How a JSON value reads as a whole number of type T: the one conversion every reader of integers uses.
// Documents from a server take a whole number only as written without a fraction or an exponent (7, not
// 7.0); scene files, written by hand, also take a number whose value is whole (`whole_values`: 3.0, 1e2).
enum class JsonWhole {
    Whole,      // stored in `out`
    OutOfRange, // a whole number (or, with whole_values, any number) that T cannot hold
    Fraction,   // a number that is not whole, or, without whole_values, one written with a fraction
    NotANumber,
};

template<std::integral T, class Json>
JsonWhole json_whole(const Json& j, T& out, bool whole_values = false)
{
    if (j.is_number_unsigned()) {
        auto u = j.template get<std::uint64_t>();
        if (!std::in_range<T>(u))
            return JsonWhole::OutOfRange;
        out = static_cast<T>(u);
        return JsonWhole::Whole;
    }
    if (j.is_number_integer()) {
        auto i = j.template get<std::int64_t>();
        if (!std::in_range<T>(i))
            return JsonWhole::OutOfRange;
        out = static_cast<T>(i);
        return JsonWhole::Whole;
    }
    if (!j.is_number())
        return JsonWhole::NotANumber;
    if (!whole_values)
        return JsonWhole::Fraction;
    double d = j.template get<double>();
    constexpr double min = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double max = static_cast<double>(std::numeric_limits<T>::max());
    if (!(d >= min && d < max + 1.0))
        return JsonWhole::OutOfRange;
    if (d != std::floor(d))
        return JsonWhole::Fraction;
    out = static_cast<T>(d);
    return JsonWhole::Whole;
}

}
