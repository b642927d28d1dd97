#include <pitstop/inspector/InspectorMain.h>

#include <pitstop/base/JsonText.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/inspector/CommandFiles.h>
#include <pitstop/inspector/EventFeed.h>
#include <pitstop/inspector/FramePacer.h>
#include <pitstop/inspector/Inspector.h>
#include <pitstop/inspector/InspectorServer.h>
#include <pitstop/inspector/MainThreadQueue.h>
#include <pitstop/scenario/Scenario.h>
#include <pitstop/simulation/Simulation.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <functional>
#include <ostream>
#include <sstream>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// The one flag a signal handler may set: a lock-free atomic. The Simulation looks at it before each frame,
// so a long command (`frames 1000000000000`) ends at its next frame; the main loop looks between requests.
std::atomic<bool> interrupted { false };
static_assert(std::atomic<bool>::is_always_lock_free);
extern "C" void on_inspector_interrupt(int) { interrupted.store(true); }

// Ctrl-C and SIGTERM set the flag while the inspector runs; the handlers before it come back after.
class InterruptHandlers {
public:
    InterruptHandlers()
    {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = on_inspector_interrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_int_);
        ::sigaction(SIGTERM, &action, &previous_term_);
    }
    ~InterruptHandlers()
    {
        ::sigaction(SIGINT, &previous_int_, nullptr);
        ::sigaction(SIGTERM, &previous_term_, nullptr);
    }
    InterruptHandlers(const InterruptHandlers&) = delete;
    InterruptHandlers& operator=(const InterruptHandlers&) = delete;

private:
    struct sigaction previous_int_ {};
    struct sigaction previous_term_ {};
};


std::optional<std::string> first_scene(const fs::path& game)
{
    auto text = read_file(game / "scenes.json", max_text_file_bytes);
    if (!text)
        return std::nullopt;
    auto parsed = parse_json_text(*text);
    if (!parsed || !parsed->is_object() || !(*parsed)["scenes"].is_array() || (*parsed)["scenes"].empty()
        || !(*parsed)["scenes"][0].is_string())
        return std::nullopt;
    return (*parsed)["scenes"][0].get<std::string>();
}

// Plays a file's lines one by one, so the session records each of them. A failed expectation or action is
// reported and the file goes on, as in `pitstop run`, so a failing scenario can be looked into; a line that
// cannot run stops it. `after_line` prints the log as it grows: a long file's lines would leave its window.
bool play_file(Inspector& inspector, const fs::path& file, std::ostream& err, const std::function<void()>& after_line)
{
    // A file with a typing mistake anywhere is refused whole, before anything runs, as `pitstop run` does.
    if (auto whole = read_scenario_file(file); !whole) {
        err << whole.error() << '\n';
        return false;
    }
    auto text = read_file(file, max_text_file_bytes);
    if (!text) {
        err << file.string() << ": cannot be read\n";
        return false;
    }
    std::istringstream lines(*text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        auto did = inspector.play_line(line, file.parent_path());
        after_line();
        if (!done(did))
            err << file.string() << ":" << number << ": " << did.text << '\n';
        if (did.kind == Inspector::Step::Kind::Stopped)
            return false;
    }
    return true;
}

bool names_a_game(const fs::path& scenario_file)
{
    auto text = read_file(scenario_file, max_text_file_bytes);
    if (!text)
        return false; // play_file reports it
    auto scenario = parse_scenario(scenario_file.string(), *text);
    if (!scenario)
        return false;
    for (const auto& command : scenario->commands)
        if (std::holds_alternative<scenario::Game>(command.command))
            return true;
    return false;
}

// The log as `pitstop run` prints it: each line as it is written, restarts and phases marked where they
// happened ("-- restart", "-- phase NAME").
class LogPrinter {
public:
    LogPrinter(const Log& log, const Inspector& inspector, std::ostream& out)
        : log_(log), inspector_(inspector), out_(out)
    {
    }
    void flush()
    {
        const auto& lines = log_.lines();
        const auto& marks = inspector_.marks();
        if (printed_ == lines.end_index() && marked_ == marks.size())
            return;
        for (printed_ = std::max(printed_, lines.first_index());; ++printed_) {
            for (; marked_ < marks.size() && marks[marked_].first <= printed_; ++marked_)
                if (!marks[marked_].second.starts_with("scene "))
                    out_ << "-- " << marks[marked_].second << '\n';
            if (printed_ == lines.end_index())
                break;
            out_ << format_log_line(lines.at(printed_)) << '\n';
        }
        out_.flush();
    }

private:
    const Log& log_;
    const Inspector& inspector_;
    std::ostream& out_;
    std::uint64_t printed_ = 0;
    std::size_t marked_ = 0;
};

}

int run_inspector(const InspectorOptions& options, std::ostream& out, std::ostream& err)
{
    Simulation sim(SimulationOptions { options.data, options.real_http, std::nullopt });
    if (!sim.setup()) {
        err << "pitstop inspect: " << sim.setup().error() << '\n';
        return 2;
    }
    sim.log().set_capacity(options.log_lines);
    auto scene = options.scene ? options.scene : first_scene(options.game);
    if (!scene && !options.scenario) {
        err << "pitstop inspect: " << (options.game / "scenes.json").string() << ": names no scene; use --scene\n";
        return 2;
    }
    Inspector inspector(sim, InspectorSetup { options.game, scene.value_or("") });
    LogPrinter printer(sim.log(), inspector, out);

    MainThreadQueue queue;
    EventFeed feed;
    InspectorServer server(queue, feed);
    auto port = server.start(options.port, options.token.value_or(make_inspector_token()));
    if (!port) {
        err << "pitstop inspect: " << port.error() << '\n';
        return 2;
    }
    out << "inspector: http://127.0.0.1:" << *port << "/?token=" << token_in_url(server.token()) << std::endl;

    InterruptHandlers handlers;
    sim.set_interrupt(&interrupted);
    // The session starts as a scenario would, so that its recording replays from a fresh install; a scenario
    // or set-up that names its own game folder keeps it.
    bool ready = true;
    const auto& first_file = options.scenario ? options.scenario : options.setup;
    if (!first_file || !names_a_game(*first_file))
        ready = done(inspector.play_line(
            join_scenario_words({ "game", fs::absolute(options.game).lexically_normal().string() }), fs::current_path()));
    if (ready && options.scenario)
        ready = play_file(inspector, *options.scenario, err, [&] { printer.flush(); });
    else if (ready) {
        if (options.setup)
            ready = play_file(inspector, *options.setup, err, [&] { printer.flush(); });
        if (ready) {
            auto loaded = inspector.play_line("load " + *scene, options.game);
            if (!done(loaded))
                err << "pitstop inspect: " << loaded.text << '\n';
            ready = done(loaded);
        }
    }
    printer.flush();
    if (!ready) {
        server.stop();
        // Interrupted during the set-up: ended as asked, not failed.
        return interrupted ? 0 : 2;
    }

    auto handler = [&](const ApiRequest& request) { return inspector.handle(request); };
    FramePacer pacer;
    while (!interrupted && !inspector.quit_requested()) {
        if (queue.serve(handler) > 0) {
            printer.flush();
            if (feed.clients() > 0)
                feed.publish(inspector.change_message());
            continue;
        }
        long long ran = pacer.run(inspector.mode(), sim, queue, err);
        if (ran == 0)
            continue;
        inspector.after_frames(ran);
        printer.flush();
        if (feed.clients() > 0)
            feed.publish(inspector.change_message());
    }
    // Answers anything still waiting before the store closes with the Simulation.
    queue.serve(handler);
    server.stop();
    printer.flush();
    if (auto lost = sim.save_store()) {
        err << "pitstop inspect: " << *lost << '\n';
        return 2;
    }
    return 0;
}

}
