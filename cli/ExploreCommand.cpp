#include <pitstop/cli/ExploreCommand.h>

#include <pitstop/cli/BundledGame.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/explore/Exploration.h>

#include <charconv>
#include <ostream>
#include <thread>

namespace pitstop {

namespace {

std::optional<std::uint64_t> whole(std::string_view word)
{
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return n;
}

// "A-B" into its two numbers, or "I/N"; nullopt when the text is not that form.
std::optional<std::pair<std::uint64_t, std::uint64_t>> pair_of(const std::string& text, char separator)
{
    auto at = text.find(separator);
    if (at == std::string::npos)
        return std::nullopt;
    auto a = whole(std::string_view(text).substr(0, at));
    auto b = whole(std::string_view(text).substr(at + 1));
    if (!a || !b)
        return std::nullopt;
    return std::pair { *a, *b };
}

}

int run_explore_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop explore",
        "Play seeded sessions of a game folder with the invariants checked after every frame; shrink each "
        "failure to a scenario that `pitstop run` replays.");
    ExplorationOptions options;
    options.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::string game, seeds = "1-1000", shard, out_dir, weights_file;
    double budget = 0;
    bool no_shrink = false;
    app->add_option("--game", game, "the game folder (default: the bundled game)")->type_name("DIR");
    app->add_option("--seeds", seeds, "the seeds to play, A-B (default 1-1000)")->type_name("A-B");
    app->add_option("--minutes", options.session.minutes, "simulated minutes of each session (default 10)")
        ->type_name("M")->check(CLI::Range(0.001, 1440.0));
    app->add_option("--jobs", options.jobs, "sessions played at once (default: one per core)")
        ->type_name("N")->check(CLI::Range(1, 1024));
    app->add_option("--shard", shard, "play only shard I of N of the seeds (0 <= I < N)")->type_name("I/N");
    app->add_option("--out", out_dir, "write results.jsonl and the shrunk reproducers here")->type_name("DIR");
    app->add_option("--budget-seconds", budget, "start no session after this much wall time")
        ->type_name("S")->check(CLI::PositiveNumber);
    app->add_option("--weights", weights_file, "NAME WEIGHT lines overriding the default weights")->type_name("FILE");
    app->add_flag("--no-shrink", no_shrink, "write a finding's whole session instead of shrinking it");
    if (auto status = parse_command(*app, args, out, err))
        return *status;

    auto range = pair_of(seeds, '-');
    if (!range && whole(seeds))
        range = std::pair { *whole(seeds), *whole(seeds) };
    if (!range || range->second < range->first)
        return usage_error(*app, "--seeds takes A-B with A <= B, not " + seeds, err);
    options.first = range->first;
    options.last = range->second;
    if (!shard.empty()) {
        auto split = pair_of(shard, '/');
        if (!split || split->second < 1 || split->first >= split->second || split->second > 1000000)
            return usage_error(*app, "--shard takes I/N with 0 <= I < N, not " + shard, err);
        options.shard = int(split->first);
        options.shards = int(split->second);
    }
    if (!weights_file.empty()) {
        auto weights = read_explore_weights(weights_file);
        if (!weights)
            return usage_error(*app, weights.error(), err);
        options.session.weights = *weights;
    }
    std::optional<std::filesystem::path> folder;
    if (!game.empty())
        folder = game;
    else
        folder = bundled_game("demo.scn");
    if (!folder)
        return usage_error(*app, "the bundled game folder was not found; name one with --game DIR", err);
    std::error_code ec;
    if (!std::filesystem::exists(*folder / "scenes.json", ec))
        return usage_error(*app, folder->string() + " is no game folder (it has no scenes.json)", err);
    options.session.game = *folder;
    if (!out_dir.empty())
        options.out = out_dir;
    if (budget > 0)
        options.budget_seconds = budget;
    options.shrink = !no_shrink;

    auto summary = explore(options, err);
    if (!summary.output_error.empty()) {
        err << "pitstop explore: " << summary.output_error << "\n";
        return kExitUsage;
    }
    if (summary.stopped > 0)
        err << "explore: " << summary.stopped << " sessions could not run; see the results' \"stopped\"\n";
    return summary.violations > 0 ? 1 : summary.stopped > 0 ? kExitUsage : 0;
}

}
