// A studio's game loop with Pitstop inside: it makes its own services (the desktop preference store, data
// folder, HTTP client and ping; the simulated ad networks in place of the vendors' SDKs), starts the app run,
// loads the bundled game's start-up scene and ticks frames at its own pace, mirroring the game to its
// console UI. Everything here runs on the one main thread.
//
//   pitstop-host                           # interactive: type a button's number or path, q to quit
//   pitstop-host --frames 300 --press 200:Canvas/MainMenuPanel/Store

#include "ConsoleUi.h"
#include "ConsoleUrlOpener.h"

#include <pitstop/base/Log.h>
#include <pitstop/base/Random.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/engine/AppRun.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/platform/desktop/DiskDataFolder.h>
#include <pitstop/platform/desktop/IcmpPing.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/services/MemoryRemoteSettings.h>
#include <pitstop/scene/GameRegistration.h>
#include <pitstop/scene/SceneLoader.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string game = HOST_GAME_DIR;
    std::string data = "host-data";
    std::optional<long> frames;                 // run this many frames, then quit; none: until "q"
    std::multimap<long, std::string> presses;   // frame -> button number or path
    double fps = 60;
    bool show_log = false;
};

int usage(const std::string& message)
{
    std::cerr << "pitstop-host: " << message << "\n"
              << "usage: pitstop-host [--game DIR] [--data DIR] [--frames N] [--press FRAME:BUTTON]... [--fps F] [--log]\n";
    return 2;
}

// A line typed on the console, if one is waiting; never blocks the frame.
std::optional<std::string> typed_line()
{
    pollfd in { STDIN_FILENO, POLLIN, 0 };
    if (::poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP)))
        return std::nullopt;
    std::string line;
    if (!std::getline(std::cin, line))
        return std::string("q");
    return line;
}

}

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--log") {
            options.show_log = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage("missing a value after " + a);
        std::string v = argv[++i];
        if (a == "--game") {
            options.game = v;
        } else if (a == "--data") {
            options.data = v;
        } else if (a == "--frames") {
            auto frames = pitstop::parse_whole<long>(v, 0);
            if (!frames)
                return usage(a + ": " + frames.error());
            options.frames = *frames;
        } else if (a == "--fps") {
            auto fps = pitstop::parse_finite(v, 1, 1000);
            if (!fps)
                return usage(a + ": " + fps.error());
            options.fps = *fps;
        } else if (a == "--press" && v.find(':') != std::string::npos) {
            auto frame = pitstop::parse_whole<long>(std::string_view(v).substr(0, v.find(':')), 0);
            if (!frame)
                return usage(a + ": " + frame.error());
            options.presses.emplace(*frame, v.substr(v.find(':') + 1));
        } else {
            return usage("unknown argument " + a);
        }
    }

    using namespace pitstop;
    Log log;
    if (options.show_log)
        log.set_sink([](const LogLine& line) { std::cout << "game: " << format_log_line(line) << "\n"; });

    // The device and the outside world, made once; app runs come and go on top of them.
    std::filesystem::create_directories(options.data);
    Device device;
    auto prefs = open_pref_store((std::filesystem::path(options.data) / "prefs.sqlite").string(), log);
    DiskDataFolder files(options.data);
    CurlHttp http;
    IcmpPing ping;
    MemoryRemoteSettings remote;
    Random random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    host::ConsoleUrlOpener opener(std::cout);
    std::unique_ptr<Engine> engine;
    SimAds ads([&engine] { return engine ? engine->unscaled_time() : 0.0; });

    Registry registry;
    register_game_components(registry);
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
    setup.frame_step = 1.0 / options.fps;
    ads.join(setup); // a real SDK bridge would replace one here: see examples/sdk-bridge
    if (auto started = start_run(engine, setup); !started) {
        std::cerr << "pitstop-host: " << started.error() << "\n";
        return 1;
    }

    SceneLoader loader;
    if (auto opened = loader.open(options.game); !opened) {
        std::cerr << "pitstop-host: " << opened.error() << "\n";
        return 1;
    }
    loader.install(*engine);
    const std::string start_up = loader.scenes().front();
    if (auto loaded = engine->load_scene_now(start_up); !loaded) {
        std::cerr << "pitstop-host: " << loaded.error() << "\n";
        return 1;
    }

    host::ConsoleUi ui(std::cout);
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / options.fps));
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; !options.frames || frame < *options.frames; ++frame) {
        // Input is handled between frames, as an engine hands touches to the UI before its update.
        auto [first, last] = options.presses.equal_range(frame);
        for (auto it = first; it != last; ++it)
            if (!ui.press(*engine, it->second))
                std::cout << "host: no button " << it->second << " to press\n";
        if (!options.frames) {
            if (auto line = typed_line()) {
                if (*line == "q")
                    break;
                if (!line->empty() && !ui.press(*engine, *line))
                    std::cout << "host: no button " << *line << " to press\n";
            }
        }
        if (auto framed = engine->frame(); !framed) {
            std::cerr << "pitstop-host: " << framed.error() << "\n";
            return 1;
        }
        ui.mirror(*engine);
        next += step;
        std::this_thread::sleep_until(next);
    }
    std::cout << "host: quit after " << engine->frame_count() << " frames in scene " << engine->active_scene_name() << "\n";
    return 0;
}
