/*
 * Builds a whole session around one Engine, runs it in real time and closes its outputs.
 * Arguments, game folder, loopback server, store and trace file are dealt with first, so a mistake
 * there ends the command before any frame. The services are then gathered by pointer in a
 * RunSetup, the engine is started from it, the loader installed and the scene loaded. A frame loop
 * runs until a signal or the time limit, after which unsaved preferences and the trace are
 * written. HTTP and data folder calls pass through tracing wrappers that share one Trace with the
 * simulated ads.
 */
#include <pitstop/cli/LiveCommand.h>

#include <pitstop/engine/AppRun.h>
#include <pitstop/base/Random.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/SdkBehaviourFile.h>
#include <pitstop/cli/ServedFolder.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/platform/desktop/DiskDataFolder.h>
#include <pitstop/platform/desktop/FileRemoteSettings.h>
#include <pitstop/platform/desktop/IcmpPing.h>
#include <pitstop/platform/desktop/LiveSettings.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/platform/desktop/SystemUrlOpener.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/services/TracingDataFolder.h>
#include <pitstop/services/TracingHttp.h>
#include <pitstop/simulation/ChromeTrace.h>
#include <pitstop/scene/GameRegistration.h>
#include <pitstop/simulation/LoopbackServer.h>
#include <pitstop/scene/SceneLoader.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <ostream>
#include <random>
#include <thread>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// A volatile sig_atomic_t is what a signal handler may portably write. The handler does nothing
// but set it; the frame loop reads it before each frame, so the saving after the loop runs in
// normal code.
volatile std::sig_atomic_t interrupted = 0;
extern "C" void on_interrupt(int) { interrupted = 1; }

// The scene files of the folder that write ${server}, which means nothing without --server or --serve.
std::vector<std::string> scenes_using_server(const SceneLoader& loader)
{
    std::vector<std::string> found;
    for (const auto& name : loader.scenes()) {
        // The search is on the raw text, so ${server} counts wherever it stands in the file. A
        // scene file that cannot be read is passed over here, since this list serves a warning and
        // not a check.
        auto text = read_file(loader.folder() / "scenes" / (name + ".json"), max_text_file_bytes);
        if (text && text->find("${server}") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// The served folder's routes sit under a random first path segment, so that other programs on this machine
// cannot read them by guessing the port: anything else answers 404.
std::string route_token()
{
    std::random_device device;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        // Eight hex digits and the closing zero. The padding keeps the length fixed: a draw of
        // 0x1f gives "0000001f", so four draws make 32 characters, which are all plain in a URL
        // path.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        token += part;
    }
    return token;
}

}

int run_live_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop live",
        "Run a game folder in real time on this machine's real services, against the addresses its scene settings "
        "name. The ad networks are simulated: they answer \"no fill\" unless --sdk says otherwise.");
    LiveSettings settings;
    settings.data_folder = "live-data";
    std::string game, scene, server, serve, sdk, trace, net = "wifi";
    std::optional<double> seconds;
    // Starts from the Device default so that the help shows it and a run without --app keeps it.
    std::string app_id = Device {}.app_id;
    app->add_option("--game", game, "the game folder (holding scenes.json)")->required()->type_name("DIR");
    app->add_option("--scene", scene, "the scene to start in")->required()->type_name("NAME");
    app->add_option("--data", settings.data_folder, "the store and the data folder (default: live-data, in the current folder)")
        ->type_name("DIR");
    app->add_option("--remote", settings.remote_settings_file, "a JSON file of remote settings (see docs/documents.md)")
        ->type_name("FILE");
    app->add_option("--server", server, "what ${server} in the scene settings becomes")->type_name("URL");
    app->add_option("--serve", serve, "serve this folder from a loopback server; ${server} becomes its address")
        ->type_name("DIR");
    app->add_option("--sdk", sdk, "a file of `sdk` lines: how the simulated ad networks behave")->type_name("FILE");
    app->add_option("--app", app_id, "the application id")->capture_default_str()->type_name("ID");
    app->add_option("--net", net, "the reachability the device reports")
        ->check(CLI::IsMember({ "none", "carrier", "wifi" }))
        ->capture_default_str()
        ->type_name("NET");
    add_finite_option(*app, "--seconds", seconds, 0, std::numeric_limits<double>::max(),
        "stop after this many seconds, above 0 (default: run until interrupted)", LowBound::Excluded);
    app->add_option("--trace", trace, "write the run's ad request trace as Chrome trace-event JSON, as the run goes")
        ->type_name("FILE");
    if (auto status = parse_command(*app, args, out, err))
        return *status;
    if (!server.empty() && !serve.empty())
        return usage_error(*app, "--server and --serve both say what ${server} becomes; give one", err);
    // The option's check admits three words, so whatever is neither "none" nor "carrier" here is
    // "wifi".
    settings.reachability = net == "none" ? Reachability::NotReachable
        : net == "carrier"                ? Reachability::CarrierData
                                          : Reachability::LocalNetwork;

    SceneLoader loader;
    if (auto opened = loader.open(game); !opened) {
        err << "pitstop live: " << opened.error() << "\n";
        return kExitUsage;
    }
    LoopbackServer loopback;
    // The order matters: the server is started before its base URL is read, and `server` gets its
    // full value, prefix included, before serve_folder receives it as the text for ${server}. The
    // same variable later goes to the scene loader, so served files and scenes agree on the
    // address.
    if (!serve.empty()) {
        if (!loopback.start()) {
            err << "pitstop live: --serve: the loopback server could not start\n";
            return kExitUsage;
        }
        auto prefix = "/" + route_token();
        server = loopback.base_url() + prefix;
        auto served = serve_folder(loopback, serve, prefix, server);
        if (!served) {
            err << "pitstop live: --serve: " << served.error() << "\n";
            return kExitUsage;
        }
        // Printed with std::endl so that the address shows at once, even when the output is a pipe
        // read by another program while the session runs.
        out << "serving " << *served << " file(s) of " << serve << " at " << server << std::endl;
    } else if (server.empty()) {
        // A warning and not an error: the scene being started may not be among those that use
        // ${server}.
        for (const auto& name : scenes_using_server(loader))
            err << "pitstop live: warning: scene " << name
                << " uses ${server}, and neither --server nor --serve is given; it becomes an empty text\n";
    }

    // The outputs are opened before the run: a data folder or trace file that cannot be written is reported
    // now, not after the whole session.
    std::error_code ec;
    if (fs::create_directories(settings.data_folder, ec); ec) {
        err << "pitstop live: --data " << settings.data_folder << ": cannot be made: " << ec.message() << "\n";
        return kExitUsage;
    }
    const auto store_file = (fs::path(settings.data_folder) / settings.pref_file).string();
    auto opened = SqlitePrefStore::open(store_file);
    if (!opened) {
        err << "pitstop live: --data " << settings.data_folder << ": the preference store " << store_file
            << " cannot be used (" << opened.error() << "); it is kept as it is\n";
        return kExitUsage;
    }
    auto store = std::move(*opened);
    std::optional<OutputFile> trace_file;
    // Counts the option instead of testing its text, so that `--trace ""` reaches open_output and
    // is not taken for a missing option. The list passed along names the files this run uses
    // itself: the store's, the remote settings and the sdk file.
    if (app->count("--trace")) {
        auto inputs = store_files(store_file);
        for (const auto& file : { settings.remote_settings_file, sdk })
            if (!file.empty())
                inputs.push_back(file);
        if (!(trace_file = open_output(*app, "--trace", trace, inputs, err)))
            return kExitUsage;
    }

    Log log;
    // Each line is flushed as it is logged, so the output can be followed live. The sink holds
    // `out` by reference, so the log must not outlive it.
    log.set_sink([&out](const LogLine& line) { out << format_log_line(line) << std::endl; });
    // Has to come before the next statement, which moves the store into a PrefStore pointer and
    // leaves `store` empty.
    store->set_log(log);
    std::unique_ptr<PrefStore> prefs = std::move(store);
    Device device;
    device.app_id = app_id;
    device.reachability = settings.reachability;
    Trace record;
    // Written as the session goes, so a session of any length keeps only a window of its trace in memory.
    std::optional<ChromeTraceWriter> trace_writer;
    // Made before anything is recorded, ahead of the "app start" event. It is declared after the
    // trace and the file it works on, so it is destroyed before them.
    if (trace_file)
        trace_writer.emplace(record, *trace_file);
    DiskDataFolder disk(settings.data_folder);
    TracingDataFolder files(disk, record);
    CurlHttp curl(settings.http);
    TracingHttp http(curl, record);
    IcmpPing ping;
    FileRemoteSettings remote(settings.remote_settings_file);
    // Remote settings that fail to load are logged and the session goes on, whereas a bad --sdk
    // file below ends the command.
    if (!settings.remote_settings_file.empty()) {
        if (auto loaded = remote.load(); !loaded)
            log.error("Remote settings " + settings.remote_settings_file + " not loaded: " + loaded.error());
    }
    // Seeded from the clock, so two runs of the same scene draw different numbers.
    Random random(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    SystemUrlOpener opener;

    // Declared ahead of the ads because their clock captures this pointer by reference. It is
    // still null while the ads are set up, and the clock then reads 0.0; once start_run has filled
    // it, the ads follow the engine's unscaled time.
    std::unique_ptr<Engine> engine;
    SimAds ads([&engine] { return engine ? engine->unscaled_time() : 0.0; });
    ads.set_trace(&record);
    if (!sdk.empty())
        if (auto applied = apply_sdk_file(ads, sdk); !applied) {
            err << "pitstop live: " << applied.error() << "\n";
            return kExitUsage;
        }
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
    setup.services.trace = &record;
    setup.registry = &registry;
    setup.log = &log;
    // The ads add themselves to the setup, so this must come after the fields above and before
    // start_run reads the setup.
    ads.join(setup);
    if (auto started = start_run(engine, setup); !started) {
        err << "pitstop live: " << started.error() << "\n";
        return kExitUsage;
    }
    record.event({ .kind = TraceKind::Run, .name = "app start" });

    // The server text is set before the scene is loaded, since the scene's settings are what use
    // it. Without --server or --serve it is the empty text the warning above speaks of.
    loader.set_server(server);
    loader.install(*engine);
    if (auto loaded = engine->load_scene_now(scene); !loaded) {
        err << "pitstop live: " << loaded.error() << "\n";
        return kExitUsage;
    }

    // Installed once the scene has loaded: until then an interrupt has its default effect and ends
    // the process at once, while from here on it ends the loop and lets the saving run.
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    int status = kExitDone;
    const auto origin = std::chrono::steady_clock::now();
    const double step = engine->frame_step();
    // The limit is measured in engine time and tested between frames, so the frame that reaches it
    // is completed. An interrupt is likewise noticed after the current frame and its sleep.
    while (!interrupted && (!seconds || engine->unscaled_time() < *seconds)) {
        if (auto framed = engine->frame(); !framed) {
            err << "pitstop live: " << framed.error() << "\n";
            return kExitUsage;
        }
        // Sleeps until a point counted from the fixed origin, not for a fixed length, so small
        // delays do not add up. With the engine at 1.0 s and a step of 0.02 s it wakes 1.02 s
        // after the origin, however long the frame took. When that point has passed, it returns at
        // once and the loop catches up.
        std::this_thread::sleep_until(origin
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(engine->unscaled_time() + step)));
    }
    // A failed save is kept in `status` instead of returned, so that the trace below is still
    // finished and written.
    if (auto saved = prefs->save_unsaved(); !saved) {
        err << "pitstop live: " << saved.error() << "\n";
        status = kExitUsage;
    }
    // An interrupted run writes its trace too: that is how a studio looks at a session it stopped by hand.
    if (trace_writer)
        if (auto written = trace_writer->finish(); !written) {
            err << "pitstop live: " << written.error() << "\n";
            return kExitUsage;
        }
    return status;
}

}
