#pragma once
// Which words of a scenario command name files read from the scenario's folder, so the inspector can keep
// commands from its API inside the game folder and write them into a recording with absolute paths.
//
//   for (auto i : command_file_words(words)) words[i] ... // "serve /a file docs/a.json" -> {3}
//   if (auto inside = check_inside(folder, command); !inside) refuse(inside.error());

#include <pitstop/base/Result.h>
#include <pitstop/scenario/Scenario.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pitstop {

std::vector<std::size_t> command_file_words(const std::vector<std::string>& words);

// Every file the parsed command reads resolves (symbolic links followed) inside `folder`; `game` is
// refused, as the game folder is chosen when the inspector starts. The files are those of the parsed
// value and, for commands newer than that list (`include`), those its words name. An included file's
// commands, and those of the files it includes, are held to the same rule, each from its own file's folder.
Result<void> check_inside(const std::filesystem::path& folder, const ScenarioCommand& command);

// The command with its file words made absolute against `base`.
std::vector<std::string> with_absolute_files(const std::filesystem::path& base, std::vector<std::string> words);

}
