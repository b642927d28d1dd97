/*
 * Compares a registry value held as JSON with the text a scenario wrote, and prints such a value
 * for a message. The value's own JSON type picks the rule: scalars are compared with the text
 * directly, while arrays and objects have the text parsed first and are then compared element by
 * element. Numbers go through numbers_match on both routes, so they follow one rule inside and
 * outside a container.
 */
#include <pitstop/scenario/ValueMatch.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/JsonText.h>
#include <pitstop/scenario/Scenario.h>

namespace pitstop {

using Json = nlohmann::json;

bool numbers_match(double actual, double expected)
{
    // Fields of 32-bit floats come back widened: 0.1f reads as 0.100000001490116.
    return actual == expected || static_cast<float>(actual) == static_cast<float>(expected);
}

namespace {

// Recurses so that numbers at any depth get the float rule; plain JSON equality would tell a
// widened 0.1f in an array from a written 0.1.
bool same(const Json& actual, const Json& expected)
{
    if (actual.is_number() && expected.is_number())
        return numbers_match(actual.get<double>(), expected.get<double>());
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size())
            return false;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (!same(actual[i], expected[i]))
                return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        // Keys are unique, so with equal sizes it is enough to find each key of one side in the
        // other.
        if (actual.size() != expected.size())
            return false;
        for (auto& [key, value] : actual.items())
            if (!expected.contains(key) || !same(value, expected[key]))
                return false;
        return true;
    }
    return actual == expected;
}

}

bool value_matches(const Json& actual, std::string_view expected)
{
    switch (actual.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        // Text that does not parse as a number gives no value here and so does not match.
        auto number = scenario_number(expected);
        return number && numbers_match(actual.get<double>(), *number);
    }
    case Json::value_t::boolean:
        return expected == (actual.get<bool>() ? "true" : "false");
    case Json::value_t::string:
        return actual.get_ref<const std::string&>() == expected;
    case Json::value_t::null:
        return expected == "null" || expected == "none";
    case Json::value_t::array:
    case Json::value_t::object: {
        auto parsed = parse_json_text(expected);
        return parsed && same(actual, *parsed);
    }
    default:
        return false;
    }
}

std::string describe_value(const Json& value)
{
    if (value.is_string())
        return "\"" + value.get<std::string>() + "\"";
    if (value.is_number_float()) {
        double d = value.get<double>();
        float f = static_cast<float>(d);
        // A widened float shows as the float it is.
        if (static_cast<double>(f) == d)
            return format_number(f);
        return format_number(d);
    }
    return value.dump();
}

}
