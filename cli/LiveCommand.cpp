#include <pitstop/cli/LiveCommand.h>

#include <pitstop/engine/AppRun.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/base/Random.h>
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/platform/desktop/DiskDataFolder.h>
#include <pitstop/platform/desktop/FileRemoteSettings.h>
#include <pitstop/platform/desktop/IcmpPing.h>
#include <pitstop/platform/desktop/LiveSettings.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/platform/desktop/SystemUrlOpener.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/sim/GameTypes.h>
#include <pitstop/sim/SceneLoader.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>

namespace pitstop {

namespace {

volatile std::sig_atomic_t interrupted = 0;
extern "C" void on_interrupt(int) { interrupted = 1; }

int usage(std::ostream& err, const std::string& message)
{
    err << "pitstop live: " << message << "\n"
        << "usage: pitstop live --game DIR --scene NAME [--data DIR] [--remote FILE] [--server URL] [--app ID]\n"
        << "                    [--net none|carrier|wifi] [--seconds N]\n";
    return 2;
}

}

int run_live_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    LiveSettings settings;
    settings.data_folder = "live-data";
    std::string game, scene, server, app = Device {}.app_id;
    std::optional<double> seconds;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (i + 1 >= args.size())
            return usage(err, "missing a value after " + a);
        const auto& v = args[++i];
        if (a == "--game")
            game = v;
        else if (a == "--scene")
            scene = v;
        else if (a == "--data")
            settings.data_folder = v;
        else if (a == "--remote")
            settings.remote_settings_file = v;
        else if (a == "--server")
            server = v;
        else if (a == "--app")
            app = v;
        else if (a == "--net" && (v == "none" || v == "carrier" || v == "wifi"))
            settings.reachability = v == "none" ? Reachability::NotReachable
                : v == "carrier"                ? Reachability::CarrierData
                                                : Reachability::LocalNetwork;
        else if (a == "--seconds") {
            try {
                seconds = std::stod(v);
            } catch (...) {
                return usage(err, "--seconds takes a number");
            }
        } else
            return usage(err, "unknown argument " + a);
    }
    if (game.empty() || scene.empty())
        return usage(err, "--game and --scene are needed");

    Log log;
    log.set_sink([&out](const LogLine& line) { out << format_log_line(line) << std::endl; });
    std::error_code ec;
    std::filesystem::create_directories(settings.data_folder, ec);
    Device device;
    device.app_id = app;
    device.reachability = settings.reachability;
    auto prefs = open_pref_store((std::filesystem::path(settings.data_folder) / settings.pref_file).string(), log);
    DiskDataFolder files(settings.data_folder);
    CurlHttp http(settings.http);
    IcmpPing ping;
    FileRemoteSettings remote(settings.remote_settings_file);
    if (!settings.remote_settings_file.empty()) {
        if (auto loaded = remote.load(); !loaded)
            log.error("Remote settings " + settings.remote_settings_file + " not loaded: " + loaded.error());
    }
    Random random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    SystemUrlOpener opener;

    std::unique_ptr<Engine> engine;
    SimAds ads([&engine] { return engine ? engine->unscaled_time() : 0.0; });
    Registry registry;
    register_game_types(registry);
    RunSetup setup;
    setup.services.device = &device;
    setup.services.prefs = prefs.get();
    setup.services.http = &http;
    setup.services.files = &files;
    setup.services.ping = &ping;
    setup.services.remote = &remote;
    setup.services.random = &random;
    setup.services.opener = &opener;
    setup.registry = &registry;
    setup.log = &log;
    ads.join(setup);
    if (auto started = start_run(engine, setup); !started) {
        err << "pitstop live: " << started.error() << "\n";
        return 2;
    }

    SceneLoader loader;
    if (auto error = loader.open(game)) {
        err << "pitstop live: " << *error << "\n";
        return 2;
    }
    loader.set_server(server);
    loader.install(*engine);
    if (!engine->load_scene_now(scene)) {
        err << "pitstop live: " << loader.take_error().value_or("scene " + scene + " did not load") << "\n";
        return 2;
    }

    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    const auto origin = std::chrono::steady_clock::now();
    const double step = engine->frame_step();
    while (!interrupted && (!seconds || engine->unscaled_time() < *seconds)) {
        engine->frame();
        if (auto error = loader.take_error()) {
            err << "pitstop live: " << *error << "\n";
            return 2;
        }
        std::this_thread::sleep_until(origin
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(engine->unscaled_time() + step)));
    }
    return 0;
}

}
