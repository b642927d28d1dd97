/*
 * Reads a weights file over the defaults of ExploreWeights, so a name the file leaves out keeps
 * its built-in value. Each line loses its comment, is split into words and has its value
 * range-checked before it is stored. The first bad line ends the reading with an error naming file
 * and line, and no half-read weights come back. A name given twice keeps its last value.
 */
#include <pitstop/explore/ExploreWeights.h>
#include <pitstop/base/StrictNumber.h>

#include <pitstop/base/ReadFile.h>

#include <sstream>
#include <utility>

namespace pitstop {

Result<ExploreWeights> read_explore_weights(const std::filesystem::path& file)
{
    auto text = read_file(file);
    if (!text)
        return Error { text.error() };
    ExploreWeights w;
    // The pointers lead into `w`, so a store through one changes the result itself. A new
    // whole-number weight needs a row here, or its name is refused as unknown.
    std::pair<const char*, int*> named[] = { { "press", &w.press }, { "wait", &w.wait }, { "restart", &w.restart },
        { "network", &w.network }, { "approval", &w.approval }, { "documents", &w.documents },
        { "reach", &w.reach }, { "ping", &w.ping }, { "remote", &w.remote }, { "store", &w.store },
        { "mid-walk", &w.mid_walk }, { "callbacks", &w.callbacks },
        { "odd-documents", &w.odd_documents }, { "odd-pictures", &w.odd_pictures } };
    std::istringstream lines(*text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        auto where = file.string() + ":" + std::to_string(number) + ": ";
        // Cut before the split, so `press 5 # often` gives two words, and a line holding only a
        // comment gives none and is skipped.
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string name, value, extra;
        if (!(words >> name))
            continue;
        if (!(words >> value) || (words >> extra))
            return Error { where + "expected: NAME WEIGHT" };
        if (name == "longest-wait") {
            auto seconds = parse_finite(value, 0, 3600);
            if (!seconds || *seconds == 0)
                return Error { where + "longest-wait takes seconds from above 0 to 3600, not " + value };
            w.longest_wait = *seconds;
            continue;
        }
        int* target = nullptr;
        for (auto& [key, field] : named)
            if (name == key)
                target = field;
        if (!target)
            return Error { where + "unknown weight \"" + name + "\"" };
        auto weight = parse_whole<int>(value, 0, 1000000);
        if (!weight)
            return Error { where + "a weight is a whole number from 0 to 1000000, not " + value };
        *target = *weight;
    }
    return w;
}

}
