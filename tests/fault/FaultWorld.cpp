/*
 * Sets up and drives one app run against real sockets and real files, and gives tests ways to look
 * at the outcome. The constructor makes the directory, the server, the refused port and the
 * services, then starts the first engine; the services outlive each engine, so a restart meets the
 * same store, folder and log. Tests advance time through run_until, which runs frames on the
 * calling thread. Results are read from the log since the last mark, or from the disk, past the
 * objects the app itself uses.
 */
#include "tests/fault/FaultWorld.h"

#include <pitstop/engine/AppRun.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/scene/GameRegistration.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pitstop::fault {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The pause leaves processor time for the server and limits the loop to about 200 frames a second.
constexpr auto kFramePause = std::chrono::milliseconds(5);

fs::path make_directory()
{
    // mkdtemp overwrites the six X characters in place, so it needs this writable string. An empty
    // path reports failure to the constructor.
    std::string pattern = (fs::temp_directory_path() / "pitstop-fault-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

std::string describe_value(const PrefValue& value)
{
    if (auto* i = std::get_if<std::int32_t>(&value))
        return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value))
        return "float " + format_number(*f);
    // Whatever is neither int nor float must be a string; std::get throws if PrefValue ever holds
    // another type.
    return "string \"" + std::get<std::string>(value) + "\"";
}

}

std::string describe(const StoredValues& values)
{
    std::string out;
    // The map is sorted by key, so equal stores give equal texts. A stored Coins of 1250 prints as
    // "  Coins = int 1250".
    for (const auto& [key, value] : values)
        out += "  " + key + " = " + describe_value(value) + "\n";
    return out;
}

// Both clocks handed out here look engine_ up on each call, so they follow the new engine after a
// restart and read 0 while there is none. Failures are recorded with ADD_FAILURE, since
// GoogleTest's fatal assertions cannot be used in a constructor.
FaultWorld::FaultWorld()
    : ads_([this] { return engine_ ? engine_->unscaled_time() : 0.0; })
{
    directory_ = make_directory();
    if (directory_.empty())
        ADD_FAILURE() << "cannot make a temporary directory";
    if (!server.start())
        ADD_FAILURE() << "the loopback server did not start";

    // Bound but never listening: the kernel refuses connections, and no other process can take the port.
    refused_socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the kernel choose a free one; getsockname then writes the
    // chosen port back into the same address.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(refused_socket_, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::getsockname(refused_socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        ADD_FAILURE() << "cannot hold a port for refused connections";
    refused_port_ = ntohs(address.sin_port);

    register_game_components(registry_);
    prefs_ = open_pref_store((directory_ / "prefs.sqlite").string(), log_);
    files_ = std::make_unique<DiskDataFolder>((directory_ / "data").string());
    http_ = std::make_unique<CurlHttp>(CurlHttpSettings {
        .connect_timeout = kConnectTimeout, .stall_timeout = kStallTimeout, .max_body = kMaxBody });
    ping_.set_clock([this] { return engine_ ? engine_->unscaled_time() : 0.0; });
    start_app();
}

FaultWorld::~FaultWorld()
{
    // The order matters: the engine goes first because its run was given plain pointers to the
    // services, then the client before the server it talks to. The store and folder objects are
    // released before their directory is deleted.
    engine_.reset();
    http_.reset();
    server.stop();
    prefs_.reset();
    files_.reset();
    if (refused_socket_ >= 0)
        ::close(refused_socket_);
    // With an error code remove_all does not throw on a file system error, which would end the
    // program if it left a destructor.
    std::error_code ec;
    if (!directory_.empty())
        fs::remove_all(directory_, ec);
}

std::string FaultWorld::refused_url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(refused_port_) + std::string(path);
}

void FaultWorld::start_app()
{
    RunSetup setup;
    setup.services.device = &device;
    setup.services.prefs = prefs_.get();
    setup.services.http = http_.get();
    setup.services.files = files_.get();
    setup.services.ping = &ping_;
    setup.services.remote = &remote_;
    setup.services.random = &random_;
    setup.services.opener = &opener;
    setup.registry = &registry_;
    setup.log = &log_;
    // The ad networks add themselves to the setup, so this has to come before start_run reads it.
    ads_.join(setup);
    if (auto started = start_run(engine_, setup); !started)
        throw std::runtime_error("the fault world cannot start: " + started.error());
}

void FaultWorld::restart()
{
    // Transfers are dropped before the new run starts, so none begun by the old run can finish
    // into it. The log and its mark stay, so counts span the restart.
    http_->cancel_all();
    ads_.app_restarted();
    start_app();
}

bool FaultWorld::run_until(const std::function<bool()>& done, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that came true in the last frame still
    // counts, and one that already holds runs no frame. Time is checked between frames only, so a
    // slow frame can overrun the limit.
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        auto before = Clock::now();
        auto lines_before = log_.lines().size();
        EXPECT_TRUE(engine_->frame());
        auto took = Clock::now() - before;
        // The flag belongs to the world, not to this call: one slow frame is reported per world,
        // with the lines logged during it. A frame of exactly 100 ms counts as too slow.
        if (took >= kFrameBound && !frame_bound_reported_) {
            frame_bound_reported_ = true;
            std::string during;
            for (auto i = lines_before; i < log_.lines().size(); ++i)
                during += "\n  " + format_log_line(log_.lines()[i]);
            ADD_FAILURE() << "frame " << engine_->frame_count() << " took "
                          << std::chrono::duration<double, std::milli>(took).count() << " ms; it logged:" << during;
        }
        std::this_thread::sleep_for(kFramePause);
    }
    return true;
}

void FaultWorld::run_for(double seconds)
{
    run_until([] { return false; }, seconds);
}

int FaultWorld::count(std::string_view text) const
{
    int n = 0;
    const auto& lines = log_.lines();
    for (std::size_t i = mark_; i < lines.size(); ++i)
        n += lines[i].text == text;
    return n;
}

int FaultWorld::count(std::string_view text, LogLevel level) const
{
    int n = 0;
    const auto& lines = log_.lines();
    for (std::size_t i = mark_; i < lines.size(); ++i)
        n += lines[i].text == text && lines[i].level == level;
    return n;
}

int FaultWorld::errors() const
{
    int n = 0;
    const auto& lines = log_.lines();
    for (std::size_t i = mark_; i < lines.size(); ++i)
        n += lines[i].level == LogLevel::Error;
    return n;
}

const LogLine* FaultWorld::line_starting(std::string_view prefix) const
{
    const auto& lines = log_.lines();
    for (std::size_t i = mark_; i < lines.size(); ++i)
        if (lines[i].text.starts_with(prefix))
            return &lines[i];
    return nullptr;
}

std::string FaultWorld::lines_since_mark() const
{
    std::string out;
    const auto& lines = log_.lines();
    for (std::size_t i = mark_; i < lines.size(); ++i)
        out += "  " + format_log_line(lines[i]) + "\n";
    return out;
}

StoredValues FaultWorld::stored() const
{
    StoredValues values;
    // Reads through a second connection, so a value shows only if it reached the file. If the file
    // does not open, the test fails and the map is empty.
    auto fresh = SqlitePrefStore::open((directory_ / "prefs.sqlite").string());
    if (!fresh) {
        ADD_FAILURE() << "the store file does not open: " << fresh.error();
        return values;
    }
    for (auto& entry : (*fresh)->entries())
        values.emplace(std::move(entry.key), std::move(entry.value));
    return values;
}

FolderFiles FaultWorld::folder() const
{
    FolderFiles files;
    std::error_code ec;
    // With an error code a missing folder yields no entries instead of an exception, so the result
    // is an empty map.
    for (const auto& entry : fs::directory_iterator(files_->path(), ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()]
            = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Stores one value of each type PrefValue is read as here: int, string and float.
void FaultWorld::seed_player_state()
{
    (void)prefs_->set_int("Coins", 1250);
    (void)prefs_->set_string("OwnedGuns", "AQAAAAMAAAA=");
    (void)prefs_->set_float("Sensitivity", 0.75f);
    files_->write_text("notes.txt", "kept by an earlier run\n");
}

}
