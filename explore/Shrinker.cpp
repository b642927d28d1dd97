/*
 * Cuts a failing session down by trial and turns the result into a scenario. Lines are dropped in
 * runs, waits are halved, and lines are dropped again, each candidate being kept only if its
 * replay breaks the same invariant. All three passes share one replay budget, so a long first pass
 * leaves less for the others. The text step then rewrites file names for the folder the scenario
 * will stand in.
 */
#include <pitstop/explore/Shrinker.h>

#include <pitstop/explore/ExploreSession.h>
#include <pitstop/scenario/Scenario.h>

#include <charconv>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// Holds references to the game path and the invariant's name, so both must outlive it.
class Shrinker {
public:
    Shrinker(const fs::path& game, const std::string& invariant, ShrinkLimits limits)
        : game_(game), invariant_(invariant), limits_(limits)
    {
    }

    // Another invariant failing counts as not failing, so the search cannot drift to a different
    // problem. With the budget spent the answer is false without a replay, which makes callers
    // keep their last proven lines.
    bool fails(const std::vector<std::string>& lines)
    {
        if (replays_ >= limits_.max_replays)
            return false;
        ++replays_;
        auto violation = replay_session(lines, game_);
        return violation && violation->name == invariant_;
    }

    std::vector<std::string> drop_runs(std::vector<std::string> lines)
    {
        // With 8 lines the first chunk is 4, tried at 0 and then at 4. After a drop `at` stays,
        // because the lines that followed have moved into that place.
        for (std::size_t chunk = lines.size() / 2; chunk >= 1 && replays_ < limits_.max_replays;) {
            bool dropped = false;
            for (std::size_t at = 0; at < lines.size() && replays_ < limits_.max_replays;) {
                std::vector<std::string> candidate(lines.begin(), lines.begin() + std::ptrdiff_t(at));
                candidate.insert(candidate.end(), lines.begin() + std::ptrdiff_t(std::min(lines.size(), at + chunk)),
                    lines.end());
                if (fails(candidate)) {
                    lines = std::move(candidate);
                    dropped = true;
                } else {
                    at += chunk;
                }
            }
            // A size that dropped something is tried again, since lines needed before may now be
            // free to go. It is capped at half of what is left, and one line left gives 0, which
            // ends the passes.
            if (!dropped)
                chunk /= 2;
            else
                chunk = std::min(chunk, lines.size() / 2);
        }
        return lines;
    }

    std::vector<std::string> shorten_waits(std::vector<std::string> lines)
    {
        for (auto& line : lines) {
            if (!line.starts_with("wait "))
                continue;
            // Stays 0 when the word is no number; the loop below is then not entered and the line
            // is kept.
            double seconds = 0;
            auto word = std::string_view(line).substr(5);
            std::from_chars(word.data(), word.data() + word.size(), seconds);
            // Tenths of a second, as the explorer writes them.
            for (int tenths = int(seconds * 10 + 0.5) / 2; tenths >= 1 && replays_ < limits_.max_replays;
                 tenths /= 2) {
                // `line` refers into `lines`, so the replay sees the whole session with this one
                // wait changed. `wait 7.5` is tried as 3.7, 1.8, 0.9 and so on, and the first
                // length that no longer fails is undone.
                auto before = line;
                line = "wait " + std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
                if (!fails(lines)) {
                    line = before;
                    break;
                }
            }
        }
        return lines;
    }

private:
    const fs::path& game_;
    const std::string& invariant_;
    ShrinkLimits limits_;
    int replays_ = 0;
};

}

// The given lines are taken to fail already and are not replayed first; if no candidate fails,
// they come back unchanged.
std::vector<std::string> shrink_session(std::vector<std::string> lines, const fs::path& game,
    const std::string& invariant, ShrinkLimits limits)
{
    Shrinker shrinker(game, invariant, limits);
    lines = shrinker.drop_runs(std::move(lines));
    lines = shrinker.shorten_waits(std::move(lines));
    // Shorter waits can make further lines needless, so dropping is tried once more.
    return shrinker.drop_runs(std::move(lines));
}

std::string reproducer_text(const std::vector<std::string>& lines, const fs::path& game, const fs::path& folder,
    std::uint64_t seed, const InvariantViolation& violation)
{
    std::error_code ec;
    auto absolute_game = fs::absolute(game, ec);
    auto absolute_folder = fs::absolute(folder, ec);
    // A game in `/a/game` and a folder `/a/out` give `../game`. The result is empty when no
    // relative path exists, as between different roots, and the absolute path is used instead.
    auto rel = absolute_game.lexically_relative(absolute_folder);
    if (rel.empty())
        rel = absolute_game;
    std::string text = "# Found by pitstop explore, seed " + std::to_string(seed) + ": invariant \"" + violation.name
        + "\" failed\n# " + violation.evidence + "\n";
    for (const auto& line : lines) {
        std::vector<std::string> words;
        if (split_scenario_words(line, words) || words.empty())
            continue;
        // The files the explorer names are the game folder's; here they are named from this file's folder.
        if (words[0] == "game" && words.size() == 2) {
            // For `game .` the normal form is `../game/`, so the end slash is taken off; the size
            // test keeps a bare `/` whole.
            words[1] = (rel / words[1]).lexically_normal().string();
            if (words[1].size() > 1 && words[1].back() == '/')
                words[1].pop_back();
        }
        if (words[0] == "serve" && words.size() >= 4) {
            // The word before the last tells whether the last is a file name; other bodies, such
            // as `text`, are left as they are.
            auto& kind = words[words.size() - 2];
            if (kind == "file" || kind == "template")
                words.back() = (rel / words.back()).lexically_normal().string();
        }
        text += join_scenario_words(words) + "\n";
    }
    return text + "expect invariants\n";
}

}
