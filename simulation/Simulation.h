#pragma once
// The device and the outside world of one scenario, and the app run on top of them.
//
//   Simulation sim;                       // a fresh install in a new temporary directory
//   if (auto set = sim.set_game("game"); !set) ...
//   if (auto loaded = sim.load("MainMenu"); !loaded) ...
//   sim.frames(60);
//   sim.engine().find("Canvas/Coins");    // the current app run
//   sim.restart();                        // the app quits and starts again; the world stays
//
// Everything a scenario's device and world commands change lives here and outlives a restart: the device,
// the preference store (SQLite, on disk), the data folder, the HTTP server's routes, ping, remote settings,
// the random source, the recorded addresses, the ad networks, one log and one trace. The engine is made anew on each
// restart, with the unscaled clock and frame numbers continuing.

#include <pitstop/engine/Engine.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/Services.h>
#include <pitstop/services/Trace.h>
#include <pitstop/services/TracingDataFolder.h>
#include <pitstop/services/TracingHttp.h>
#include <pitstop/platform/desktop/DiskDataFolder.h>
#include <pitstop/platform/sim/RecordingUrlOpener.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/platform/sim/SimHttp.h>
#include <pitstop/platform/sim/SimPing.h>
#include <pitstop/services/MemoryRemoteSettings.h>
#include <pitstop/platform/sim/SimRoute.h>
#include <pitstop/simulation/LedgerPrefStore.h>
#include <pitstop/simulation/TraceTotals.h>
#include <pitstop/scene/SceneLoader.h>
#include <pitstop/simulation/Forward.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pitstop {

struct SimulationOptions {
    // Keep the store and data folder here instead of a new temporary directory (kept afterwards).
    std::optional<std::filesystem::path> data_dir;
    bool real_http = false; // a real loopback server and client, frames paced in real time
    // Record every batch written to the store before and after it is made durable (the crash suite).
    std::optional<std::filesystem::path> journal;
    // Keep the store in memory (the explorer's sessions): every batch it accepts is kept across a restart,
    // as a real store keeps a committed batch when the app is killed, and nothing touches the disk.
    bool memory_store = false;
};

class Simulation {
public:
    explicit Simulation(SimulationOptions options = {});
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Fails with a problem met while setting up (the temporary directory, the store, --real-http); nothing
    // runs then.
    const Result<void>& setup() const { return setup_; }

    // The world.
    Device& device() { return device_; }
    PrefStore& prefs() { return *prefs_; }
    const LedgerPrefStore& ledger() const { return *prefs_; }
    void refuse_store_batches(int count) { prefs_->refuse_batches(count); }
    void refuse_store_key(std::string key) { prefs_->refuse_key(std::move(key)); }
    DiskDataFolder& files() { return *files_; }
    RouteServer& server() { return *server_; }
    SimPing& ping() { return ping_; }
    MemoryRemoteSettings& remote() { return remote_; }
    Random& random() { return random_; }
    RecordingUrlOpener& opener() { return opener_; }
    SimAds& ads() { return ads_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    const Trace& trace() const { return trace_; }
    // The summary's running totals over the whole trace, what has left its window included.
    const TraceTotals& totals() const { return totals_; }
    const std::filesystem::path& directory() const { return directory_; }

    // The close path of the store: tries once more to save what a full or failing disk kept in memory. Fails
    // naming the store, why it cannot be written and how many changes are lost.
    Result<void> save_store();

    // The game folder whose scenes `load` builds.
    Result<void> set_game(const std::filesystem::path& folder);
    bool has_game() const { return has_game_; }

    // The current app run.
    Engine& engine() { return *engine_; }
    void set_frame_step(double seconds);
    double frame_step() const { return frame_step_; }

    // Loads a scene at once, replacing the loaded one; the error names the file, object and member.
    Result<void> load(const std::string& scene);
    // Runs one frame; the error is a scene the game asked for that did not load, or "interrupted".
    Result<void> frame();
    // A flag set from outside the game (a signal handler): once it is set, frame() runs no frame and says
    // "interrupted", so a long command ends at its next frame.
    void set_interrupt(const std::atomic<bool>* flag) { interrupt_ = flag; }
    bool interrupted() const { return interrupt_ && interrupt_->load(); }
    void restart();
    // Records a step of the run's structure in the trace: "command", "phase" (the runner's), "app start",
    // "restart" (the simulation's own).
    void record_run(std::string name, std::vector<std::pair<std::string, std::string>> args = {});
    // Called after every frame and every restart (the invariants); empty: nothing.
    void set_frame_observer(std::function<void()> observer) { frame_observer_ = std::move(observer); }

private:
    void start_app();

    SimulationOptions options_;
    Result<void> setup_;
    std::filesystem::path directory_;
    bool own_directory_ = false;

    Log log_;
    Trace trace_;
    TraceTotals totals_ { trace_ };
    Device device_;
    std::unique_ptr<LedgerPrefStore> prefs_;
    std::unique_ptr<DiskDataFolder> files_;
    std::unique_ptr<LoopbackServer> loopback_;
    std::unique_ptr<Http> http_;
    std::unique_ptr<TracingHttp> traced_http_;
    std::unique_ptr<TracingDataFolder> traced_files_;
    RouteServer* server_ = nullptr;
    bool wall_started_ = false;
    std::chrono::steady_clock::time_point wall_origin_;
    double unscaled_origin_ = 0;
    SimPing ping_;
    MemoryRemoteSettings remote_;
    Random random_ { 1 };
    RecordingUrlOpener opener_;
    SimAds ads_;

    Registry registry_;
    SceneLoader loader_;
    bool has_game_ = false;
    double frame_step_ = 0.016667;
    std::unique_ptr<Engine> engine_;
    std::function<void()> frame_observer_;
    const std::atomic<bool>* interrupt_ = nullptr;
};

}
