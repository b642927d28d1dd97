#pragma once
// The world of one fault test, built as the scenario runner builds it but over real sockets: a loopback
// HTTP server, the libcurl client with short time-outs, an SQLite preference store and a data folder in a
// temporary directory, the simulated ad networks and a recording URL opener. The engine is one app run;
// `restart` quits it and starts another over the same store, folder and server.
//
//   FaultWorld world;
//   world.server.serve("/doc.json", SimRoute { .body = text });
//   auto& c = world.engine().create_object("Promo").add_component<SomeComponent>();
//   ASSERT_TRUE(world.run_until([&] { return world.logged("done"); }, 5));
//   EXPECT_EQ(world.stored(), before);
//
// Frames run in real time (a short sleep between them), since the server is real; every frame must return
// within kFrameBound, and run_until records a failure for the first frame that does not.

#include <pitstop/engine/Engine.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/Services.h>
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/platform/desktop/DiskDataFolder.h>
#include <pitstop/simulation/LoopbackServer.h>
#include <pitstop/platform/sim/RecordingUrlOpener.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/platform/sim/SimPing.h>
#include <pitstop/services/MemoryRemoteSettings.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pitstop::fault {

// Short client limits, so that the slow faults end within a test's patience.
inline constexpr double kConnectTimeout = 1;
inline constexpr long kStallTimeout = 1;
inline constexpr std::size_t kMaxBody = 4096;
// The longest a failing request may take under those limits: curl averages the transfer speed over its
// last few seconds, so a transfer that stalls after sending data fails up to about 5 s after the stall
// time-out.
inline constexpr double kPlatformTimeout = kConnectTimeout + kStallTimeout + 5;
inline constexpr double kMargin = 3;
// A correctness bound, not a benchmark: a frame that waits on the network freezes the game.
inline constexpr auto kFrameBound = std::chrono::milliseconds(100);

// A snapshot of the preference store (key -> value) and of the data folder (file name -> bytes).
using StoredValues = std::map<std::string, PrefValue>;
using FolderFiles = std::map<std::string, std::string>;

std::string describe(const StoredValues& values);

class FaultWorld {
public:
    FaultWorld();
    ~FaultWorld();
    FaultWorld(const FaultWorld&) = delete;
    FaultWorld& operator=(const FaultWorld&) = delete;

    LoopbackServer server;
    Device device;
    RecordingUrlOpener opener;

    std::string url(std::string_view path) const { return server.base_url() + std::string(path); }
    // An address on 127.0.0.1 whose port is held bound but not listening: every connection is refused.
    std::string refused_url(std::string_view path) const;

    Engine& engine() { return *engine_; }
    PrefStore& prefs() { return *prefs_; }
    DiskDataFolder& files() { return *files_; }
    CurlHttp& http() { return *http_; }
    SimAds& ads() { return ads_; }
    Log& log() { return log_; }

    // The app quits (transfers in flight are dropped, class-wide values reset) and starts again.
    void restart();

    // Runs frames until `done` holds, for at most `seconds` of wall-clock time; false when time ran out.
    bool run_until(const std::function<bool()>& done, double seconds);
    void run_for(double seconds);

    // Log lines since the last mark().
    void mark() { mark_ = log_.lines().size(); }
    int count(std::string_view text) const;
    int count(std::string_view text, LogLevel level) const;
    bool logged(std::string_view text) const { return count(text) > 0; }
    bool logged_error(std::string_view text) const { return count(text, LogLevel::Error) > 0; }
    int errors() const;
    // The first line since the mark that starts with `prefix`, or nullptr.
    const LogLine* line_starting(std::string_view prefix) const;
    std::string lines_since_mark() const;

    // What a fresh open of the store file reads, and the bytes of every file in the data folder.
    StoredValues stored() const;
    FolderFiles folder() const;

    // A previous good state of the player: values in the store and a file in the data folder that no
    // download touches, to show that a fault touches nothing it should not.
    void seed_player_state();

private:
    void start_app();

    std::filesystem::path directory_;
    int refused_socket_ = -1;
    int refused_port_ = 0;
    Log log_;
    std::size_t mark_ = 0;
    Registry registry_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<DiskDataFolder> files_;
    std::unique_ptr<CurlHttp> http_;
    SimPing ping_;
    MemoryRemoteSettings remote_;
    Random random_ { 1 };
    SimAds ads_;
    std::unique_ptr<Engine> engine_;
    bool frame_bound_reported_ = false;
};

}
