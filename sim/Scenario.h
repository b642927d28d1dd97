#pragma once
// A scenario file, read whole and checked before anything runs.
//
//   Scenario scenario;
//   if (auto error = parse_scenario("tests/x.scn", text, scenario))
//       std::cerr << *error << '\n'; // "tests/x.scn:12: unknown command "presss""
//   for (const auto& command : scenario.commands) ... command.words[0] is the command word
//
// Word rules: words are separated by spaces or tabs; a double-quoted part may hold spaces, `\"` and `\\`;
// a `#` at the start of a word outside quotes starts a comment to the end of the line (so `PATH#Type`
// stays one word); `""` is an empty word. Every command of the scenario language is checked here for its
// shape (word count, numbers, keywords), so a run never stops half-way on a typing mistake.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

struct ScenarioCommand {
    int line = 0;
    std::vector<std::string> words; // never empty
};

struct Scenario {
    std::string file; // as given, for messages
    std::vector<ScenarioCommand> commands;
};

// Splits one line into words; nullopt when the line is well formed, else what is wrong with it.
std::optional<std::string> split_scenario_words(std::string_view line, std::vector<std::string>& words);

// Checks one command's shape; nullopt when it is well formed.
std::optional<std::string> check_scenario_command(const std::vector<std::string>& words);

// Parses a whole scenario; the error is "FILE:LINE: message".
std::optional<std::string> parse_scenario(std::string_view file, std::string_view text, Scenario& out);

// Number words as scenarios write them: the whole word must be the number.
std::optional<double> scenario_number(std::string_view word);
std::optional<long long> scenario_integer(std::string_view word);

}
