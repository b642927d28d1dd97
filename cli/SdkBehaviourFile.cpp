#include <pitstop/cli/SdkBehaviourFile.h>

#include <pitstop/base/ReadFile.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/sim/Scenario.h>

#include <sstream>

namespace pitstop {

Result<void> apply_sdk_file(SimAds& ads, const std::filesystem::path& file)
{
    auto text = read_whole_file(file);
    if (!text)
        return Error { file.string() + ": cannot be read" };
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        auto at = file.string() + ":" + std::to_string(number) + ": ";
        std::vector<std::string> words;
        if (auto error = split_scenario_words(line, words))
            return Error { at + *error };
        if (words.empty())
            continue;
        if (words[0] != "sdk")
            return Error { at + "only sdk lines belong here, not \"" + words[0] + "\"" };
        std::span<const std::string> rest(words.data() + 1, words.size() - 1);
        if (auto error = SimAds::check_sdk_command(rest))
            return Error { at + *error };
        if (auto error = ads.sdk_command(rest))
            return Error { at + *error };
    }
    return {};
}

}
