#pragma once
// What every `pitstop` command shares: one exit-status rule, the version line, and parsing with CLI11 that
// answers --help and --version, names the option whose value is missing or wrong, and suggests the nearest
// valid word for an unknown one.
//
//   auto app = make_command("pitstop live", "run a game folder in real time");
//   app->add_option("--game", game, "the game folder")->required();
//   if (auto status = parse_command(*app, args, out, err)) return *status; // help, version or a usage error
//
// Exit status of every command: 0 done; 1 an expectation failed or a thing looked up is not there; 2 bad
// usage or input that cannot be read. Errors go to the error stream.

#include <pitstop/base/OutputFile.h>

#include <CLI/CLI.hpp>

#include <filesystem>

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// "pitstop VERSION (commit HASH)".
std::string version_text();

// An App with --help, --version and this program's help layout.
std::unique_ptr<CLI::App> make_command(const std::string& name, const std::string& description);

// Parses `args` (the words after the command's name). Returns the exit status when the command must end
// here: 0 after printing help or the version on `out`, 2 after a usage error on `err`; nothing when parsing
// succeeded and the command should run.
std::optional<int> parse_command(CLI::App& app, std::span<const std::string> args, std::ostream& out,
    std::ostream& err);

// A command word of `app` (a subcommand), listed under "Command words" in the help.
CLI::App* add_word(CLI::App& app, const std::string& name, const std::string& description);

// The output file that `option` of `app` names, opened before the command runs (see OutputFile); nullopt
// after "NAME: OPTION PATH: why" on `err`, for an exit status of 2. `inputs` are the files the command reads.
std::optional<OutputFile> open_output(const CLI::App& app, const std::string& option, const std::string& path,
    std::span<const std::filesystem::path> inputs, std::ostream& err, OutputFile::Mode mode = OutputFile::Mode::Replace,
    int permissions = 0644);

// A store file with the side files SQLite keeps beside it: inputs that no output may overwrite.
std::vector<std::filesystem::path> store_files(const std::string& store);

// A usage error outside CLI11's checks: "NAME: MESSAGE" and the pointer to --help on `err`; returns 2.
int usage_error(const CLI::App& app, const std::string& message, std::ostream& err);

}
