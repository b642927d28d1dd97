#pragma once
// Runs scenario command lines one at a time against the inspector's Simulation, as `pitstop run` runs them
// from a file: the one parser and the one session (ScenarioSession), the same log.
//
//   CommandSession session(sim);
//   auto command = CommandSession::parse("press Canvas/MainMenuPanel/Selection");
//   auto did = session.run(**command, game_folder);
//   if (did.kind != CommandSession::Step::Kind::Done) answer(422, did.text); // failed, or could not run

#include <pitstop/base/Result.h>
#include <pitstop/scenario/Scenario.h>
#include <pitstop/scenario/ScenarioSession.h>
#include <pitstop/simulation/Forward.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

class CommandSession {
public:
    explicit CommandSession(Simulation& sim) : session_(sim) {}

    // One line: nullopt for a blank or comment line, or the parser's error.
    static Result<std::optional<ScenarioCommand>> parse(std::string_view line);
    // Whether the parser takes this command at all (for expectations newer than this build).
    static bool accepts(const std::vector<std::string>& words);

    using Step = ScenarioSession::Step;

    // Runs one command; files it names are relative to `base`. A name the registry does not know stops it.
    Step run(const ScenarioCommand& command, const std::filesystem::path& base);

private:
    ScenarioSession session_;
};

}
