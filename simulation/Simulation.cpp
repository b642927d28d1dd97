#include <pitstop/simulation/Simulation.h>

#include <pitstop/engine/AppRun.h>
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/simulation/LoopbackServer.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/scene/GameRegistration.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

Result<fs::path> make_temporary_directory()
{
    std::error_code ec;
    auto base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "pitstop-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return Error { "cannot make a temporary directory under " + base.string() };
    return fs::path(pattern);
}

}

Simulation::Simulation(SimulationOptions options)
    : options_(std::move(options))
    , ads_([this] { return engine_ ? engine_->unscaled_time() : 0.0; })
{
    trace_.add_listener(totals_);
    register_game_components(registry_);
    if (options_.data_dir) {
        directory_ = *options_.data_dir;
        std::error_code ec;
        fs::create_directories(directory_, ec);
        if (ec)
            setup_ = Error { directory_.string() + ": cannot be made: " + ec.message() };
    } else if (auto dir = make_temporary_directory()) {
        directory_ = *dir;
        own_directory_ = true;
    } else {
        setup_ = Error { dir.error() };
    }
    // A store that cannot be opened stops the run before anything plays: a session that keeps nothing while
    // reporting success would be a false pass, and the file is left as it is for whoever looks at it.
    std::unique_ptr<PrefStore> store;
    if (options_.memory_store) {
        store = std::make_unique<MemoryPrefStore>();
    } else if (setup_) {
        // A store that goes with the run's temporary directory is never synced.
        auto file = (directory_ / "prefs.sqlite").string();
        auto sqlite = SqlitePrefStore::open(file, own_directory_ ? Durability::ProcessCrash : Durability::PowerLoss);
        if (sqlite) {
            (*sqlite)->set_log(log_);
            store = std::move(*sqlite);
        } else {
            setup_ = Error { "the preference store " + file + " cannot be used (" + sqlite.error()
                + "); it is kept as it is" };
        }
    }
    if (!store)
        store = std::make_unique<MemoryPrefStore>();
    prefs_ = std::make_unique<LedgerPrefStore>(std::move(store));
    if (options_.journal)
        if (auto journal = prefs_->open_journal(*options_.journal); !journal && setup_)
            setup_ = Error { journal.error() };
    // As the store, a data folder that goes with the run's temporary directory is never synced.
    files_ = std::make_unique<DiskDataFolder>((directory_ / "data").string(),
        own_directory_ ? DiskDataFolder::Durability::Throwaway : DiskDataFolder::Durability::Durable);

    auto clock = [this] { return engine_ ? engine_->unscaled_time() : 0.0; };
    if (options_.real_http) {
        auto loopback = std::make_unique<LoopbackServer>();
        if (!loopback->start())
            setup_ = Error { "--real-http: the loopback server could not start" };
        server_ = loopback.get();
        loopback_ = std::move(loopback);
        http_ = std::make_unique<CurlHttp>();
    } else {
        auto sim_http = std::make_unique<SimHttp>();
        sim_http->set_clock(clock);
        // The simulated client gives up where the real one would, with its defaults.
        CurlHttpSettings real;
        sim_http->set_timeouts(double(real.stall_timeout), real.deadline);
        server_ = sim_http.get();
        http_ = std::move(sim_http);
    }
    traced_http_ = std::make_unique<TracingHttp>(*http_, trace_);
    traced_files_ = std::make_unique<TracingDataFolder>(*files_, trace_);
    ping_.set_clock(clock);
    ads_.set_trace(&trace_);
    trace_.set_world_answer(
        [this](AdNetwork network, std::string_view format, AdSystem system) {
            auto ready = ads_.world_ready(network, format, system);
            ads_.after_question(network);
            return ready;
        });
    loader_.set_server(server_->base_url());
    start_app();
}

Simulation::~Simulation()
{
    engine_.reset();
    traced_http_.reset();
    http_.reset();
    loopback_.reset();
    prefs_.reset();
    files_.reset();
    if (own_directory_) {
        std::error_code ec;
        fs::remove_all(directory_, ec);
    }
}

Result<void> Simulation::save_store() { return prefs_->save_unsaved(); }

void Simulation::start_app()
{
    RunSetup setup;
    setup.services.device = &device_;
    setup.services.prefs = prefs_.get();
    setup.services.http = traced_http_.get();
    setup.services.files = traced_files_.get();
    setup.services.ping = &ping_;
    setup.services.remote = &remote_;
    setup.services.random = &random_;
    setup.services.opener = &opener_;
    setup.services.trace = &trace_;
    setup.registry = &registry_;
    setup.log = &log_;
    setup.frame_step = frame_step_;
    ads_.join(setup);
    // Every service is made above, so a failure here is a wiring fault of this class, not of the scenario.
    if (auto started = start_run(engine_, setup); !started) {
        setup_ = Error { started.error() };
        log_.error("Simulation: " + started.error());
    }
    if (has_game_)
        loader_.install(*engine_);
    const std::int64_t frame_number = engine_->frame_count();
    trace_.set_clock(frame_number, 0, engine_->unscaled_time());
    record_run(frame_number == 0 ? "app start" : "restart");
}

void Simulation::record_run(std::string name, std::vector<std::pair<std::string, std::string>> args)
{
    trace_.event({ .kind = TraceKind::Run, .name = std::move(name), .args = std::move(args) });
}

Result<void> Simulation::set_game(const fs::path& folder)
{
    PITSTOP_TRY(loader_.open(folder));
    has_game_ = true;
    loader_.install(*engine_);
    return {};
}

void Simulation::set_frame_step(double seconds)
{
    frame_step_ = seconds;
    engine_->set_frame_step(seconds);
}

Result<void> Simulation::load(const std::string& scene)
{
    if (!has_game_)
        return Error { "no game folder to load " + scene + " from (use `game DIR` or --game DIR)" };
    return engine_->load_scene_now(scene);
}

Result<void> Simulation::frame()
{
    if (interrupted())
        return Error { "interrupted" };
    auto framed = engine_->frame();
    if (loopback_) {
        // The real server answers in wall-clock time, so the unscaled clock must not run ahead of it.
        if (!wall_started_) {
            wall_started_ = true;
            wall_origin_ = std::chrono::steady_clock::now();
            unscaled_origin_ = engine_->unscaled_time() - engine_->frame_step();
        }
        auto due = wall_origin_
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(engine_->unscaled_time() - unscaled_origin_));
        std::this_thread::sleep_until(due);
    }
    if (frame_observer_)
        frame_observer_();
    return framed;
}

void Simulation::restart()
{
    // The flows of the app run that quits end with it; their requests would otherwise stay open forever.
    trace_.close_open("app quit");
    traced_http_->cancel_all();
    ads_.app_restarted();
    start_app();
    if (frame_observer_)
        frame_observer_();
}

}
