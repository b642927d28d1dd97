#pragma once
// A scenario file, read whole and parsed into typed commands before anything runs.
//
//   Scenario scenario;
//   if (auto error = parse_scenario("tests/x.scn", text, scenario))
//       std::cerr << *error << '\n'; // "tests/x.scn:12: unknown command "presss""
//   for (const auto& command : scenario.commands)
//       std::visit(runner, command.command); // one struct per command, below
//
//   auto one = parse_scenario_line("press Canvas/Buy"); // a single line, as the session runs it
//   auto whole = read_scenario_file("tests/x.scn");     // read, includes and all
//
// Word rules: words are separated by spaces or tabs; a double-quoted part may hold spaces and the escapes
// `\"`, `\\`, `\n`, `\r`, `\t` and `\xHH` (any byte, two hex digits), so every word can be written on one line;
// a `#` at the start of a word outside quotes starts a comment to the end of the line (so `PATH#Type`
// stays one word); `""` is an empty word. Every command is checked here for its shape (word count, numbers,
// keywords) and turned into its struct, so a run never stops half-way on a typing mistake and the runner
// never looks at words again.

#include <pitstop/base/Result.h>
#include <pitstop/platform/sim/SimAdsCommand.h>
#include <pitstop/platform/sim/SimRoute.h>
#include <pitstop/services/Services.h>
#include <pitstop/services/Trace.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pitstop {

// "PATH#Type.member"
struct MemberPath {
    std::string path, type, member;
};

namespace scenario {

// The device and the world.
struct Game { std::string folder; };
struct App { std::string id; };
struct Net { Reachability reachability = Reachability::LocalNetwork; };
struct Screen { int width = 0, height = 0; };
struct FrameStep { double seconds = 0; };
struct RandomSeed { std::uint64_t seed = 0; };
struct PrefSet {
    std::string key;
    std::variant<std::int32_t, float, std::string> value;
};
struct PrefDelete { std::string key; };
// The store refuses that many write batches from now on; with a key, instead, the next batch that writes it.
struct PrefRefuse {
    int batches = 0;
    std::string key;
};
struct FileWrite { std::string name, text; };
struct FileCopy { std::string name, source; }; // source relative to the scenario
struct FileDelete { std::string name; };
struct Remote {
    std::string key;
    std::variant<bool, int> value;
};
struct Ping { std::optional<int> reply_ms; }; // nullopt: lost
struct Serve {
    std::string path;
    SimRoute route;                                  // everything but a body read from a file
    enum class Body { Given, File, Template } body = Body::Given;
    std::string source;                              // File / Template: relative to the scenario
    bool expand = false;                             // Given: a `text` body, ${server} expanded
};
struct Sdk { SdkSetting setting; };
struct Event { SimEvent event; };

// The app.
struct Load { std::string scene; };
struct Frames { long long count = 0; };
struct Wait { double seconds = 0; };
struct UntilLog {
    std::string text;
    double within = 10;
};
struct Press { std::string path; };
struct SetActive {
    std::string path;
    bool active = true; // show / hide
};
struct Call {
    MemberPath target;
    std::optional<std::string> argument; // the word as written
};
struct Restart {};
struct Mark {};
struct Phase { std::string name; };
struct Include { std::string file; }; // a file's includes are read with it; a session reads one when it runs
struct Dump { std::string path; };    // empty: every root

// Expectations.
struct ExpectLog {
    std::string text;
    bool errors_only = false; // expect error
};
struct ExpectNoLog { std::string text; };
struct ExpectLogCount {
    std::string text;
    long long count = 0;
};
struct ExpectOrder { std::vector<std::string> texts; };
struct ExpectPref { std::string key, value; }; // value "absent" for none
struct ExpectActive {
    std::string path;
    bool active = true;
};
struct ExpectExists {
    std::string path;
    bool exists = true; // expect gone
};
struct ExpectText { std::string path, text; };
struct ExpectPicture { std::string path, picture; }; // ASSET, downloaded or none
struct ExpectField {
    MemberPath field;
    std::string value;
};
struct ExpectStatic {
    std::string type, field, value;
};
struct ExpectTimescale { double value = 0; };
struct ExpectVolume { double value = 0; };
struct ExpectAudioPaused { bool paused = false; };
struct ExpectSdk {
    std::string net, counter;
    long long count = 0;
};
struct ExpectOpened { std::string url; };
struct ExpectOpenedCount { long long count = 0; };
struct ExpectFile {
    std::string name;
    enum class Kind { Absent, Exists, Text, Same } kind = Kind::Exists;
    std::string argument; // Text: the text; Same: the file relative to the scenario
};
struct ExpectRequests {
    std::string path;
    long long count = 0;
};
struct ExpectScene { std::string name; };
// The latest ad request with that label since the last mark (from the trace).
struct ExpectRequest {
    std::string label;
    enum class Kind {
        Shown, // shown by networks[0]
        None,  // finished without showing anything
        Asked, // its steps asked exactly these networks, in this order
    } kind = Kind::Shown;
    std::vector<AdNetwork> networks;
};
// Every invariant of the explorer has held from the scenario's start until now.
struct ExpectInvariants {};

}

using ScenarioCommandValue = std::variant<scenario::Game, scenario::App, scenario::Net, scenario::Screen,
    scenario::FrameStep, scenario::RandomSeed, scenario::PrefSet, scenario::PrefDelete, scenario::FileWrite,
    scenario::FileCopy, scenario::FileDelete, scenario::Remote, scenario::Ping, scenario::Serve, scenario::Sdk,
    scenario::Event, scenario::Load, scenario::Frames, scenario::Wait, scenario::UntilLog, scenario::Press,
    scenario::SetActive, scenario::Call, scenario::Restart, scenario::Mark, scenario::Phase, scenario::Include, scenario::Dump, scenario::ExpectLog,
    scenario::ExpectNoLog, scenario::ExpectLogCount, scenario::ExpectOrder, scenario::ExpectPref,
    scenario::ExpectActive, scenario::ExpectExists, scenario::ExpectText, scenario::ExpectPicture,
    scenario::ExpectField, scenario::ExpectStatic, scenario::ExpectTimescale, scenario::ExpectVolume,
    scenario::ExpectAudioPaused, scenario::ExpectSdk, scenario::ExpectOpened, scenario::ExpectOpenedCount,
    scenario::ExpectFile, scenario::ExpectRequests, scenario::ExpectScene, scenario::ExpectRequest,
    scenario::PrefRefuse, scenario::ExpectInvariants>;

struct ScenarioCommand {
    int line = 0;
    std::vector<std::string> words; // as written, never empty (for messages)
    ScenarioCommandValue command;
    std::string file;               // the file it was written in (an included one), for messages
    std::filesystem::path base;     // what the files it names are relative to; empty: the session's base
};

struct Scenario {
    std::string file; // as given, for messages
    std::vector<ScenarioCommand> commands;
};

// Splits one line into words; nullopt when the line is well formed, else what is wrong with it.
std::optional<std::string> split_scenario_words(std::string_view line, std::vector<std::string>& words);

// A word as a line writes it, read back by split_scenario_words as the same word: bare when it can be, else
// in double quotes with every quote, backslash and control character escaped. The one writer of scenario
// words (recordings, found scenarios).
std::string scenario_word(std::string_view word);
// Words joined into one line, each as scenario_word writes it.
std::string join_scenario_words(const std::vector<std::string>& words);

// Reads one command from its words (never empty); the error says what is wrong, without a place.
Result<ScenarioCommandValue> parse_scenario_command(const std::vector<std::string>& words);

// One line of text: nullopt for a blank or comment line.
Result<std::optional<ScenarioCommand>> parse_scenario_line(std::string_view line, int line_number = 1);

// Parses a whole scenario; the error is "FILE:LINE: message". `include FILE` lines are replaced by the
// commands of that file (relative to the including file, read with read_scenario_file); including a file
// that is already being read is an error.
std::optional<std::string> parse_scenario(std::string_view file, std::string_view text, Scenario& out);

// Reads and parses a scenario file ("FILE: reason" when it cannot be read, as read_file says).
Result<Scenario> read_scenario_file(const std::filesystem::path& file);

// The frame steps a scenario may set, in seconds.
inline constexpr double min_frame_step = 0.0001;
inline constexpr double max_frame_step = 1;

// Deeper chains of includes than this are refused (a cycle is found before, this guards the stack).
inline constexpr int max_include_depth = 50;

// A scenario with its includes expanded holds at most this many lines and bytes: ten files of ten includes
// each would otherwise expand to ten billion lines. Every line read counts, the include lines too.
inline constexpr std::uint64_t max_scenario_lines = 1'000'000;
inline constexpr std::uint64_t max_scenario_bytes = 64u * 1024 * 1024;

// Number words as scenarios write them: the whole word must be the number.
std::optional<double> scenario_number(std::string_view word);
std::optional<long long> scenario_integer(std::string_view word);

}
