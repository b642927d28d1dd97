/*
 * Thin adapters over the scenario parser and session. run() sets the base folder and checks the
 * command first, so one that fails the check comes back as Stopped without being run.
 */
#include <pitstop/inspector/CommandSession.h>

namespace pitstop {

Result<std::optional<ScenarioCommand>> CommandSession::parse(std::string_view line)
{
    return parse_scenario_line(line);
}

bool CommandSession::accepts(const std::vector<std::string>& words) { return parse_scenario_command(words).ok(); }

CommandSession::Step CommandSession::run(const ScenarioCommand& command, const std::filesystem::path& base)
{
    session_.set_base(base);
    if (auto checked = session_.check(command); !checked)
        return Step { Step::Kind::Stopped, checked.error() };
    return session_.run(command);
}

}
