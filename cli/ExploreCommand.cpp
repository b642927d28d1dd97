/*
 * Turns the command line into ExplorationOptions, runs explore and maps its summary to an exit
 * status. The seed range and the shard are read by callbacks during parsing, so a bad value is
 * reported like other option errors. What depends on files comes after parsing: the weights, then
 * the game folder, which must hold scenes.json. Each of these checks ends the command with a usage
 * error before a session is played.
 */
#include <pitstop/cli/ExploreCommand.h>

#include <pitstop/cli/BundledGame.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/explore/Exploration.h>

#include <limits>
#include <ostream>
#include <thread>

namespace pitstop {

namespace {

constexpr auto most_seed = std::numeric_limits<std::uint64_t>::max();

// "A-B", or one seed "A": any whole numbers A <= B that fit 64 bits (the seeds are played one after another,
// never listed, so the range can be as wide as that).
void read_seeds(const std::string& text, ExplorationOptions& options)
{
    // The search starts at the second character so that a leading minus stays with the number:
    // "-5" is read as one word and refused as below 0 or malformed. "10-20" splits into 10 and 20,
    // and a plain "7" leaves first and last both 7.
    auto dash = text.find('-', 1);
    auto first = parse_whole<std::uint64_t>(text.substr(0, dash), 0, most_seed);
    if (!first)
        refuse_value("--seeds", first.error());
    auto last = first;
    if (dash != std::string::npos) {
        last = parse_whole<std::uint64_t>(text.substr(dash + 1), 0, most_seed);
        if (!last)
            refuse_value("--seeds", last.error());
    }
    if (*last < *first)
        refuse_value("--seeds", "A-B needs A <= B, not " + strict_number_detail::quoted(text));
    // Both ends are stored only after every check, so a refused text leaves the options as they
    // were.
    options.first = *first;
    options.last = *last;
}

// "I/N": shard I of N, 0 <= I < N.
void read_shard(const std::string& text, ExplorationOptions& options)
{
    auto slash = text.find('/');
    if (slash == std::string::npos)
        refuse_value("--shard", "takes I/N, not " + strict_number_detail::quoted(text));
    auto shards = parse_whole<int>(text.substr(slash + 1), 1, 1000000);
    if (!shards)
        refuse_value("--shard", "N: " + shards.error());
    auto shard = parse_whole<int>(text.substr(0, slash), 0, *shards - 1);
    if (!shard)
        refuse_value("--shard", "I: " + shard.error());
    options.shard = *shard;
    options.shards = *shards;
}

}

int run_explore_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop explore",
        "Play seeded sessions of a game folder with the invariants checked after every frame; shrink each "
        "failure to a scenario that `pitstop run` replays.");
    ExplorationOptions options;
    // hardware_concurrency may return 0 when the count is unknown, and at least one job is needed.
    options.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    std::string game, out_dir, weights_file;
    bool no_shrink = false;
    app->add_option("--game", game, "the game folder (default: the bundled game)")->type_name("DIR");
    app->add_option_function<std::string>("--seeds", [&options](const std::string& text) { read_seeds(text, options); },
           "the seeds to play, A-B or A (default 1-1000); any of 0 to 18446744073709551615, as they are played one "
           "by one")
        ->type_name("A-B");
    add_finite_option(*app, "--minutes", options.session.minutes, 0.001, 1440.0,
        "simulated minutes of each session, 0.001 to 1440 (default 10)")
        ->type_name("M");
    add_whole_option(*app, "--jobs", options.jobs, 1, 1024, "sessions played at once, 1 to 1024 (default: one per core)");
    app->add_option_function<std::string>("--shard", [&options](const std::string& text) { read_shard(text, options); },
           "play only shard I of N of the seeds (0 <= I < N <= 1000000)")
        ->type_name("I/N");
    app->add_option("--out", out_dir, "write results.jsonl and the shrunk reproducers here")->type_name("DIR");
    add_finite_option(*app, "--budget-seconds", options.budget_seconds, 0, std::numeric_limits<double>::max(),
        "start no session after this many seconds of wall time (above 0)", LowBound::Excluded)
        ->type_name("S");
    app->add_option("--weights", weights_file, "NAME WEIGHT lines overriding the default weights")->type_name("FILE");
    app->add_flag("--no-shrink", no_shrink, "write a finding's whole session instead of shrinking it");
    app->add_flag("--coverage", options.coverage, "report the branches of the decision tables reached (and coverage.txt in --out)");
    if (auto status = parse_command(*app, args, out, err))
        return *status;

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
    // The overload with an error code does not throw, so a folder that cannot be examined is
    // reported as no game folder. The test covers the bundled folder too, which was found by
    // demo.scn alone.
    std::error_code ec;
    if (!std::filesystem::exists(*folder / "scenes.json", ec))
        return usage_error(*app, folder->string() + " is no game folder (it has no scenes.json)", err);
    options.session.game = *folder;
    if (!out_dir.empty())
        options.out = out_dir;
    options.shrink = !no_shrink;

    auto summary = explore(options, err);
    // An output error takes precedence over any findings, because the results on disk cannot be
    // relied on to be complete.
    if (!summary.output_error.empty()) {
        err << "pitstop explore: " << summary.output_error << "\n";
        return kExitUsage;
    }
    if (summary.stopped > 0)
        err << "explore: " << summary.stopped << " sessions could not run; see the results' \"stopped\"\n";
    // A violation outranks a session that could not run: 2 violations and 3 stopped give 1, no
    // violations and 3 stopped give 2, and neither gives 0.
    return summary.violations > 0 ? 1 : summary.stopped > 0 ? kExitUsage : 0;
}

}
