#include <pitstop/inspector/CommandSession.h>

namespace pitstop {

Result<std::optional<ScenarioCommand>> CommandSession::parse(std::string_view line)
{
    return parse_scenario_line(line);
}

bool CommandSession::accepts(const std::vector<std::string>& words) { return parse_scenario_command(words).ok(); }

Result<std::string> CommandSession::run(const ScenarioCommand& command, const std::filesystem::path& base)
{
    session_.set_base(base);
    PITSTOP_TRY(session_.check(command));
    auto step = session_.run(command);
    if (step.kind != ScenarioSession::Step::Kind::Done)
        return Error { step.text };
    return step.text;
}

}
