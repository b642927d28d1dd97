/*
 * Runs a text file through the scenario parser line by line and passes each sdk setting to the
 * simulated ad networks. It stops at the first line that does not parse or holds another command;
 * the settings above that line have already been passed on.
 */
#include <pitstop/cli/SdkBehaviourFile.h>

#include <pitstop/base/ReadFile.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/scenario/Scenario.h>

#include <sstream>

namespace pitstop {

Result<void> apply_sdk_file(SimAds& ads, const std::filesystem::path& file)
{
    auto text = read_file(file, max_text_file_bytes);
    if (!text)
        return Error { text.error() };
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        auto at = file.string() + ":" + std::to_string(number) + ": ";
        auto command = parse_scenario_line(line, number);
        if (!command)
            return Error { at + command.error() };
        // The line parsed but holds no command, so there is nothing to apply.
        if (!*command)
            continue;
        auto* sdk = std::get_if<scenario::Sdk>(&(*command)->command);
        if (!sdk)
            return Error { at + "only sdk lines belong here, not \"" + (*command)->words[0] + "\"" };
        ads.apply(sdk->setting);
    }
    return {};
}

}
