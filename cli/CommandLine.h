#pragma once
// What every `pitstop` command shares: one exit-status rule, the version line, and parsing with CLI11 that
// answers --help and --version, names the option whose value is missing or wrong, and suggests the nearest
// valid word for an unknown one. Number options go through the strict reader, never CLI11's own conversion,
// and CLI11's refusals are put in the user's words ("--seeds given twice; give it once").
//
//   auto app = make_command("pitstop live", "run a game folder in real time");
//   app->add_option("--game", game, "the game folder")->required();
//   add_whole_option(*app, "--jobs", jobs, 1, 1024, "sessions at once");   // "--jobs: "1.5" is not a whole number"
//   if (auto status = parse_command(*app, args, out, err)) return *status; // help, version or a usage error
//
// Exit status of every command: 0 done; 1 an expectation failed or a thing looked up is not there; 2 bad
// usage or input that cannot be read. Errors go to the error stream.

#include <pitstop/base/OutputFile.h>
#include <pitstop/base/StrictNumber.h>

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
// The error CLI11 reports for an option's value, as parse_command prints it: "NAME: MESSAGE".
[[noreturn]] void refuse_value(const std::string& name, const std::string& message);

// Number options, read by the strict reader (base/StrictNumber.h) rather than by CLI11, whose range checks let
// NaN through and word their refusals in its own terms: a word that is no number, NaN, an infinity, a fraction
// where a whole number is asked, or a value out of range is a usage error such as
// `--jobs: "1.5" is not a whole number`. `name` is the option's one long name; the value keeps its default
// unless the option is given.
template <std::integral T>
CLI::Option* add_whole_option(CLI::App& app, const std::string& name, T& value, T low, T high,
    const std::string& description)
{
    auto* option = app.add_option_function<std::string>(
        name,
        [&value, name, low, high](const std::string& word) {
            auto parsed = parse_whole<T>(word, low, high);
            if (!parsed)
                refuse_value(name, parsed.error());
            value = *parsed;
        },
        description);
    return option->type_name("N");
}

// Whether the least value of a finite option is allowed itself or only the numbers above it (seconds above 0).
enum class LowBound { Allowed, Excluded };

CLI::Option* add_finite_option(CLI::App& app, const std::string& name, double& value, double low, double high,
    const std::string& description, LowBound bound = LowBound::Allowed);

// The same, for an option whose absence means something of its own (no time limit).
CLI::Option* add_finite_option(CLI::App& app, const std::string& name, std::optional<double>& value, double low,
    double high, const std::string& description, LowBound bound = LowBound::Allowed);

// A usage error outside CLI11's checks: "NAME: MESSAGE" and the pointer to --help on `err`; returns 2.
int usage_error(const CLI::App& app, const std::string& message, std::ostream& err);

}
