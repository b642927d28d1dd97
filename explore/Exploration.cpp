#include <pitstop/explore/Exploration.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/OutputFile.h>
#include <pitstop/explore/Shrinker.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace pitstop {

namespace fs = std::filesystem;

std::vector<std::uint64_t> shard_seeds(std::uint64_t first, std::uint64_t last, int shard, int shards)
{
    std::vector<std::uint64_t> seeds;
    if (shards < 1 || shard < 0 || shard >= shards || last < first)
        return seeds;
    for (std::uint64_t seed = first, index = 0; ; ++seed, ++index) {
        if (index % std::uint64_t(shards) == std::uint64_t(shard))
            seeds.push_back(seed);
        if (seed == last)
            break;
    }
    return seeds;
}

std::string result_line(const SessionResult& r, const std::string& reproducer)
{
    nlohmann::ordered_json j;
    j["seed"] = r.seed;
    j["digest"] = r.digest;
    j["game_seconds"] = r.game_seconds;
    j["result"] = r.violation ? "violation" : !r.stopped.empty() ? "stopped" : "pass";
    if (r.violation) {
        j["invariant"] = r.violation->name;
        j["evidence"] = r.violation->evidence;
    }
    if (!r.stopped.empty())
        j["stopped"] = r.stopped;
    if (!reproducer.empty())
        j["reproducer"] = reproducer;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ExplorationSummary explore(const ExplorationOptions& options, std::ostream& err)
{
    // The results file is opened before any session plays, so that a folder that cannot be written is found
    // before the work, not after it.
    std::optional<OutputFile> results;
    if (options.out) {
        std::error_code ec;
        fs::create_directories(*options.out, ec);
        auto name = options.shards > 1
            ? "results-" + std::to_string(options.shard) + "-of-" + std::to_string(options.shards) + ".jsonl"
            : std::string("results.jsonl");
        auto opened = OutputFile::open("--out", *options.out / name);
        if (!opened) {
            ExplorationSummary refused;
            refused.output_error = ec ? "--out " + options.out->string() + ": cannot be made: " + ec.message()
                                      : opened.error();
            return refused;
        }
        results.emplace(std::move(*opened));
    }
    const auto seeds = shard_seeds(options.first, options.last, options.shard, options.shards);
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    struct Done {
        bool finished = false;
        SessionResult result;
        std::string reproducer;
    };
    std::vector<Done> done(seeds.size());
    std::atomic<std::size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> findings; // lines for the error stream, printed by the reporting thread
    std::size_t finished = 0;
    int running = 0;

    std::string output_error; // under `mutex`
    auto work = [&] {
        for (;;) {
            if (options.budget_seconds && elapsed() >= *options.budget_seconds)
                break;
            if (std::lock_guard lock(mutex); !output_error.empty())
                break;
            auto i = next.fetch_add(1);
            if (i >= seeds.size())
                break;
            auto result = explore_session(seeds[i], options.session);
            std::string reproducer, finding;
            if (result.violation) {
                finding = "explore: seed " + std::to_string(result.seed) + ": invariant \"" + result.violation->name
                    + "\" failed: " + result.violation->evidence;
                if (options.out) {
                    auto lines = options.shrink
                        ? shrink_session(result.lines, options.session.game, result.violation->name,
                            { .max_replays = options.shrink_replays })
                        : result.lines;
                    reproducer = "seed-" + std::to_string(result.seed) + ".scn";
                    auto file = OutputFile::open("--out", *options.out / reproducer);
                    auto written = file ? file->write(reproducer_text(lines, options.session.game, *options.out,
                                              result.seed, *result.violation))
                                        : Result<void>(Error { file.error() });
                    if (written && file)
                        written = file->close();
                    if (!written) {
                        std::lock_guard lock(mutex);
                        if (output_error.empty())
                            output_error = written.error();
                    }
                    finding += " (reproducer " + (*options.out / reproducer).string() + ", "
                        + std::to_string(lines.size() + 1) + " lines)";
                }
            }
            std::lock_guard lock(mutex);
            done[i] = Done { true, std::move(result), std::move(reproducer) };
            if (!finding.empty())
                findings.push_back(std::move(finding));
            ++finished;
            changed.notify_one();
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };

    const int jobs = std::max(1, options.jobs);
    std::vector<std::thread> threads;
    running = jobs;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(work);

    // Progress: a line whenever another tenth of the seeds (or a finding) is done.
    ExplorationSummary summary;
    {
        std::unique_lock lock(mutex);
        std::size_t reported = 0, seen = 0;
        std::size_t step = std::max<std::size_t>(1, seeds.size() / 10);
        double game_seconds = 0;
        std::int64_t violations = 0;
        for (;;) {
            changed.wait(lock, [&] { return finished > seen || !findings.empty() || running == 0; });
            seen = finished;
            for (auto& f : findings)
                err << f << '\n';
            findings.clear();
            game_seconds = 0;
            violations = 0;
            for (const auto& d : done)
                if (d.finished) {
                    game_seconds += d.result.game_seconds;
                    violations += d.result.violation ? 1 : 0;
                }
            if (finished >= reported + step || (running == 0 && finished > reported)) {
                reported = finished;
                double wall = std::max(elapsed(), 1e-9);
                double left = finished ? wall / double(finished) * double(seeds.size() - finished) : 0;
                err << "explore: " << finished << "/" << seeds.size() << " seeds, "
                    << format_number(double(std::int64_t(game_seconds / wall))) << " game-s/s, " << violations
                    << " violations, " << format_number(double(std::int64_t(left))) << " s left" << std::endl;
            }
            if (running == 0)
                break;
        }
    }
    for (auto& t : threads)
        t.join();

    summary.output_error = output_error;
    for (const auto& d : done) {
        if (!d.finished)
            continue;
        ++summary.sessions;
        summary.game_seconds += d.result.game_seconds;
        summary.violations += d.result.violation ? 1 : 0;
        summary.stopped += d.result.stopped.empty() ? 0 : 1;
        if (results)
            if (auto written = results->write(result_line(d.result, d.reproducer) + '\n');
                !written && summary.output_error.empty())
                summary.output_error = written.error();
    }
    if (results)
        if (auto closed = results->close(); !closed && summary.output_error.empty())
            summary.output_error = closed.error();
    err << "explore: " << summary.sessions << " sessions, " << format_number(double(std::int64_t(summary.game_seconds)))
        << " game-seconds, " << summary.violations << " violations" << std::endl;
    return summary;
}

}
