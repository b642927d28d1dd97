/*
 * Plays a range of seeds on worker threads and turns the outcomes into result lines, reproducers,
 * progress text and a summary. A worker takes a seed, plays it without holding the lock, saves a
 * reproducer for a violation if there is an output folder, then hands the result over under one
 * mutex. Results wait in a map until those before them are in, then are counted and written in
 * order. The calling thread prints progress until the last worker has left, joins them all, closes
 * the results file and ends with the totals and the optional coverage report.
 */
#include <pitstop/explore/Exploration.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/OutputFile.h>
#include <pitstop/explore/Coverage.h>
#include <pitstop/explore/ShardSeeds.h>
#include <pitstop/explore/Shrinker.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

namespace pitstop {

namespace fs = std::filesystem;

std::string result_line(const SessionResult& r, const std::string& reproducer)
{
    // The ordered form keeps keys as inserted, so the lines of all shards have the same layout.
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
    // The indent of -1 keeps the object on one line, and invalid UTF-8 in the evidence is replaced
    // instead of making `dump` throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

std::string results_name(const ExplorationOptions& options)
{
    // Shard 2 of 8 gives "results-2-of-8.jsonl", so shards that share a folder do not overwrite
    // each other.
    return options.shards > 1
        ? "results-" + std::to_string(options.shard) + "-of-" + std::to_string(options.shards) + ".jsonl"
        : std::string("results.jsonl");
}

}

ExplorationSummary explore(const ExplorationOptions& options, std::ostream& err)
{
    // The results file is opened before any session plays, so that a folder that cannot be written is found
    // before the work, not after it.
    std::optional<OutputFile> results;
    if (options.out) {
        std::error_code ec;
        fs::create_directories(*options.out, ec);
        auto opened = OutputFile::open("--out", *options.out / results_name(options));
        if (!opened) {
            ExplorationSummary refused;
            // A folder error is only reported once the open has failed too, and then it wins
            // because it is the earlier cause.
            refused.output_error = ec ? "--out " + options.out->string() + ": cannot be made: " + ec.message()
                                      : opened.error();
            return refused;
        }
        results.emplace(std::move(*opened));
    }
    ShardSeeds seeds(options.first, options.last, options.shard, options.shards);
    const double total = seeds.count();
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    struct Done {
        SessionResult result;
        std::string reproducer;
    };
    // Sessions end out of order over the threads; each waits here until those before it are written, so the
    // results stay in seed order while only the sessions still running hold memory.
    std::map<std::uint64_t, Done> waiting;
    // Every place below this one has been written and erased from `waiting`.
    std::uint64_t next_written = 0;
    ExplorationSummary summary;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> findings; // lines for the error stream, printed by the reporting thread
    std::uint64_t finished = 0;
    double game_seconds = 0;     // of every finished session, written or waiting
    std::int64_t violations = 0; // the same
    int running = 0;
    std::string output_error; // under `mutex`

    // The caller must hold `mutex`. If places 0 and 2 are in, only 0 goes out; when 1 arrives, 1
    // and 2 follow together.
    auto write_in_order = [&] {
        for (auto at = waiting.find(next_written); at != waiting.end(); at = waiting.find(++next_written)) {
            const auto& d = at->second;
            ++summary.sessions;
            summary.game_seconds += d.result.game_seconds;
            summary.violations += d.result.violation ? 1 : 0;
            summary.stopped += d.result.stopped.empty() ? 0 : 1;
            for (const auto& branch : d.result.branches)
                ++summary.branches[branch];
            // After the first failed write no more lines are written, but the sessions still count
            // in the summary.
            if (results && output_error.empty())
                if (auto written = results->write(result_line(d.result, d.reproducer) + '\n'); !written)
                    output_error = written.error();
            // `d` refers into this entry, so the erase has to come last.
            waiting.erase(at);
        }
    };

    auto work = [&] {
        for (;;) {
            // The budget and the output error are checked before a seed is taken. A worker that
            // stops here therefore leaves no gap in the places, which would hold back all later
            // results.
            if (options.budget_seconds && elapsed() >= *options.budget_seconds)
                break;
            // The lock lasts only for this `if`, so the session below plays without it.
            if (std::lock_guard lock(mutex); !output_error.empty())
                break;
            auto next = seeds.take();
            if (!next)
                break;
            auto result = explore_session(next->seed, options.session);
            std::string reproducer, finding;
            if (result.violation) {
                finding = "explore: seed " + std::to_string(result.seed) + ": invariant \"" + result.violation->name
                    + "\" failed: " + result.violation->evidence;
                if (options.out) {
                    // Shrinking replays the session many times, so it is done before the lock is
                    // taken and the other workers carry on meanwhile.
                    auto lines = options.shrink
                        ? shrink_session(result.lines, options.session.game, result.violation->name,
                            { .max_replays = options.shrink_replays })
                        : result.lines;
                    reproducer = "seed-" + std::to_string(result.seed) + ".scn";
                    auto file = OutputFile::open("--out", *options.out / reproducer);
                    auto written = file ? file->write(reproducer_text(lines, options.session.game, *options.out,
                                              result.seed, *result.violation))
                                        : Result<void>(Error { file.error() });
                    // A close that fails counts as a failed write.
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
            result.lines.clear(); // the result line does not hold them
            std::lock_guard lock(mutex);
            // The totals are read here because the move into `waiting` leaves `result` unusable.
            game_seconds += result.game_seconds;
            violations += result.violation ? 1 : 0;
            waiting.emplace(next->place, Done { std::move(result), std::move(reproducer) });
            write_in_order();
            if (!finding.empty())
                findings.push_back(std::move(finding));
            ++finished;
            changed.notify_one();
        }
        // Every way out of the loop passes here; the reporting loop ends only when this count
        // reaches zero.
        std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };

    const int jobs = std::max(1, options.jobs);
    std::vector<std::thread> threads;
    // Set before the first thread starts, so the count cannot touch zero while workers are still
    // being launched.
    running = jobs;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back(work);

    // Progress: a line whenever another tenth of the seeds (or a finding) is done.
    {
        std::unique_lock lock(mutex);
        std::uint64_t reported = 0, seen = 0;
        // 1000 seeds give a step of 100; with fewer than 20 the step is 1.
        const auto step = std::max<std::uint64_t>(1, std::uint64_t(total / 10));
        for (;;) {
            // The condition tests shared state, so a notification sent while this thread was
            // printing is not lost.
            changed.wait(lock, [&] { return finished > seen || !findings.empty() || running == 0; });
            seen = finished;
            for (auto& f : findings)
                err << f << '\n';
            findings.clear();
            // The second half gives a closing progress line when the workers stop between steps,
            // such as at 250 after a report at 200.
            if (finished >= reported + step || (running == 0 && finished > reported)) {
                reported = finished;
                // The lower bound keeps the rate below from dividing by zero.
                double wall = std::max(elapsed(), 1e-9);
                // Assumes the pace so far holds: 100 of 1000 seeds in 20 s leaves 0.2 s times 900,
                // or 180 s.
                double left = finished ? wall / double(finished) * (total - double(finished)) : 0;
                err << "explore: " << finished << "/" << seeds.count_text() << " seeds, "
                    << format_number(double(std::int64_t(game_seconds / wall))) << " game-s/s, " << violations
                    << " violations, " << format_number(std::floor(left)) << " s left" << std::endl;
            }
            if (running == 0)
                break;
        }
    }
    for (auto& t : threads)
        t.join();

    // The workers are joined, so the shared values can be read without the lock from here on.
    summary.output_error = output_error;
    // A close error is kept only if nothing failed earlier, so the summary names the first
    // failure.
    if (results)
        if (auto closed = results->close(); !closed && summary.output_error.empty())
            summary.output_error = closed.error();
    err << "explore: " << summary.sessions << " sessions, " << format_number(double(std::int64_t(summary.game_seconds)))
        << " game-seconds, " << summary.violations << " violations" << std::endl;
    if (options.coverage) {
        auto report = coverage_report(summary.branches);
        err << report;
        // After an output error the coverage report still goes to `err`, but no file is made for
        // it.
        if (options.out && summary.output_error.empty()) {
            auto file = OutputFile::open("--out", *options.out / "coverage.txt");
            Result<void> written = file ? file->write(report) : Result<void>(Error { file.error() });
            if (written && file)
                written = file->close();
            if (!written)
                summary.output_error = written.error();
        }
    }
    return summary;
}

}
