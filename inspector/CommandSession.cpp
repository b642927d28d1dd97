#include <pitstop/inspector/CommandSession.h>

#include <pitstop/inspector/CommandFiles.h>
#include <pitstop/sim/Scenario.h>
#include <pitstop/sim/ScenarioRunner.h>

#include <sstream>

namespace pitstop {

namespace {

constexpr std::string_view where = "command:1: ";

}

Result<std::vector<std::string>> CommandSession::words(std::string_view line)
{
    std::vector<std::string> out;
    if (auto error = split_scenario_words(line, out))
        return Error { *error };
    if (out.empty())
        return out;
    if (auto error = check_scenario_command(out))
        return Error { *error };
    return out;
}

bool CommandSession::accepts(const std::vector<std::string>& words) { return !check_scenario_command(words); }

Result<std::string> CommandSession::execute(const std::vector<std::string>& words, const std::filesystem::path& base)
{
    Scenario scenario;
    if (auto error = parse_scenario("command", join_scenario_words(words), scenario))
        return Error { error->substr(error->rfind(where, 0) == 0 ? where.size() : 0) };
    std::ostringstream out, err;
    ScenarioRunner runner(out, err);
    auto outcome = runner.run(scenario, sim_, base, RunnerOptions {});
    // The runner's output holds the log lines written meanwhile and, prefixed with where, what failed.
    std::string failures;
    std::istringstream printed(out.str() + err.str());
    for (std::string line; std::getline(printed, line);)
        if (line.rfind(where, 0) == 0)
            failures += (failures.empty() ? "" : "\n") + line.substr(where.size());
    if (outcome.stopped || outcome.failed)
        return Error { failures.empty() ? "the command failed" : failures };
    return std::string("done");
}

}
