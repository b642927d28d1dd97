#include <pitstop/explore/ExploreWeights.h>

#include <pitstop/base/ReadFile.h>

#include <charconv>
#include <sstream>
#include <utility>

namespace pitstop {

Result<ExploreWeights> read_explore_weights(const std::filesystem::path& file)
{
    auto text = read_file(file);
    if (!text)
        return Error { text.error() };
    ExploreWeights w;
    std::pair<const char*, int*> named[] = { { "press", &w.press }, { "wait", &w.wait }, { "restart", &w.restart },
        { "network", &w.network }, { "approval", &w.approval }, { "documents", &w.documents },
        { "reach", &w.reach }, { "ping", &w.ping }, { "remote", &w.remote }, { "store", &w.store } };
    std::istringstream lines(*text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        auto where = file.string() + ":" + std::to_string(number) + ": ";
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string name, value, extra;
        if (!(words >> name))
            continue;
        if (!(words >> value) || (words >> extra))
            return Error { where + "expected: NAME WEIGHT" };
        if (name == "longest-wait") {
            double seconds = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec != std::errc() || end != value.data() + value.size() || !(seconds > 0) || seconds > 3600)
                return Error { where + "longest-wait takes seconds from above 0 to 3600, not " + value };
            w.longest_wait = seconds;
            continue;
        }
        int* target = nullptr;
        for (auto& [key, field] : named)
            if (name == key)
                target = field;
        if (!target)
            return Error { where + "unknown weight \"" + name + "\"" };
        int weight = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), weight);
        if (ec != std::errc() || end != value.data() + value.size() || weight < 0 || weight > 1000000)
            return Error { where + "a weight is a whole number from 0 to 1000000, not " + value };
        *target = weight;
    }
    return w;
}

}
