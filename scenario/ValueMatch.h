#pragma once
// How scenario expectations compare a registry value (JSON) with the word the scenario wrote:
// numbers as numbers (1 equals 1.0, and a 32-bit float equals the decimal it was set from), truth values
// as true / false, enumerations and strings by their text, null as "null" or "none", arrays and objects
// as JSON text with the same rules inside.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace pitstop {

bool value_matches(const nlohmann::json& actual, std::string_view expected);
bool numbers_match(double actual, double expected);
// The value as a message shows it: strings quoted, everything else as JSON.
std::string describe_value(const nlohmann::json& value);

}
