/*
 * Finds the candidate closest to a word by computing a case-blind edit distance to each one and
 * keeping the smallest within a limit that grows with the word.
 */
#include <pitstop/base/NearestName.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace pitstop {

std::size_t edit_distance(std::string_view a, std::string_view b)
{
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // Three rows of the optimal-string-alignment table: two back for the swap of neighbours.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost });
            // A swap of neighbours counts as one edit, so "Cavnas" is 1 from "Canvas", not 2.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows: the finished one becomes `previous`, and the oldest becomes scratch
        // space for the next pass. The result is therefore read from `previous`, which also holds
        // the right answer when `a` is empty.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::optional<std::string> nearest_name(std::string_view word, std::span<const std::string> candidates)
{
    const std::size_t limit = std::max<std::size_t>(1, word.size() / 3);
    std::optional<std::string> best;
    std::size_t best_distance = limit + 1;
    for (const auto& candidate : candidates) {
        auto d = edit_distance(word, candidate);
        // Starting at limit + 1, the strict comparison admits a distance equal to the limit and
        // keeps the earlier of two equals.
        if (d < best_distance) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

}
