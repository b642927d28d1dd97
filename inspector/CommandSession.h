#pragma once
// Runs scenario command lines one at a time against the inspector's Simulation, as `pitstop run` runs them
// from a file: the same parser, the same runner, the same log.
//
//   CommandSession session(sim);
//   auto did = session.execute("press Canvas/MainMenuPanel/Selection", game_folder);
//   if (!did) answer(400, did.error());  // the parser's message, or the failed expectation

#include <pitstop/base/Result.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

class Simulation;

class CommandSession {
public:
    explicit CommandSession(Simulation& sim) : sim_(sim) {}

    // Splits a line into words (nullopt words = a comment or empty line), or the parser's error.
    static Result<std::vector<std::string>> words(std::string_view line);
    // Whether the parser takes this command at all (for expectations newer than this build).
    static bool accepts(const std::vector<std::string>& words);

    // Runs one command; files it names are relative to `base`.
    Result<std::string> execute(const std::vector<std::string>& words, const std::filesystem::path& base);

private:
    Simulation& sim_;
};

}
