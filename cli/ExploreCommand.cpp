#include <pitstop/cli/ExploreCommand.h>

#include <pitstop/explore/Exploration.h>
#include <pitstop/sim/Scenario.h>

#include <charconv>
#include <ostream>
#include <thread>

namespace pitstop {

namespace {

std::optional<std::uint64_t> whole(std::string_view word)
{
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return n;
}

}

int run_explore_command(std::span<const std::string> args, const std::optional<std::filesystem::path>& bundled_game,
    std::ostream& out, std::ostream& err)
{
    auto usage = [&](const std::string& problem) {
        err << "pitstop explore: " << problem << "\n"
            << "usage: pitstop explore [--game DIR] [--seeds A-B] [--minutes M] [--jobs N] [--shard I/N] [--out DIR]\n"
               "                       [--budget-seconds S] [--weights FILE] [--no-shrink]\n";
        return 2;
    };
    ExplorationOptions options;
    options.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::optional<std::filesystem::path> game = bundled_game;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a == "--help" || a == "-h") {
            out << "usage: pitstop explore [--game DIR] [--seeds A-B] [--minutes M] [--jobs N] [--shard I/N] [--out DIR]\n"
                   "                       [--budget-seconds S] [--weights FILE] [--no-shrink]\n";
            return 0;
        }
        if (a == "--no-shrink") {
            options.shrink = false;
            continue;
        }
        if (i + 1 >= args.size())
            return usage(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--game") {
            game = v;
        } else if (a == "--seeds") {
            auto dash = v.find('-');
            auto first = whole(v.substr(0, dash));
            auto last = dash == std::string::npos ? first : whole(v.substr(dash + 1));
            if (!first || !last || *last < *first)
                return usage("--seeds takes A-B with A <= B, not " + v);
            options.first = *first;
            options.last = *last;
        } else if (a == "--minutes") {
            auto m = scenario_number(v);
            if (!m || !(*m > 0) || *m > 24 * 60)
                return usage("--minutes takes minutes above 0, up to a day, not " + v);
            options.session.minutes = *m;
        } else if (a == "--jobs") {
            auto n = whole(v);
            if (!n || *n < 1 || *n > 1024)
                return usage("--jobs takes 1 to 1024, not " + v);
            options.jobs = int(*n);
        } else if (a == "--shard") {
            auto slash = v.find('/');
            auto shard = whole(v.substr(0, slash));
            auto shards = slash == std::string::npos ? std::nullopt : whole(v.substr(slash + 1));
            if (!shard || !shards || *shards < 1 || *shard >= *shards || *shards > 1000000)
                return usage("--shard takes I/N with 0 <= I < N, not " + v);
            options.shard = int(*shard);
            options.shards = int(*shards);
        } else if (a == "--out") {
            options.out = v;
        } else if (a == "--budget-seconds") {
            auto s = scenario_number(v);
            if (!s || !(*s > 0))
                return usage("--budget-seconds takes seconds above 0, not " + v);
            options.budget_seconds = *s;
        } else if (a == "--weights") {
            auto weights = read_explore_weights(v);
            if (!weights) {
                err << "pitstop explore: " << weights.error() << '\n';
                return 2;
            }
            options.session.weights = *weights;
        } else {
            return usage("unknown option " + a);
        }
    }
    if (!game)
        return usage("the bundled game folder was not found; name one with --game DIR");
    std::error_code ec;
    if (!std::filesystem::exists(*game / "scenes.json", ec))
        return usage(game->string() + " is no game folder (it has no scenes.json)");
    options.session.game = *game;
    auto summary = explore(options, err);
    if (summary.stopped > 0)
        err << "explore: " << summary.stopped << " sessions could not run; see the results' \"stopped\"\n";
    return summary.violations > 0 ? 1 : summary.stopped > 0 ? 2 : 0;
}

}
