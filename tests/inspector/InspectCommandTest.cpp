// `pitstop inspect` as a program: its first line, its end on `POST /api/quit`, and bad starts.

#include "RawHttp.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <thread>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

constexpr const char* token = "0123456789abcdef";

struct Started {
    FILE* pipe = nullptr;
    std::string first_line;
    int port = 0;
};

Started start(const std::string& arguments)
{
    Started s;
    s.pipe = ::popen((std::string(PITSTOP_BINARY) + " inspect " + arguments + " 2>&1").c_str(), "r");
    std::array<char, 512> line {};
    if (s.pipe && std::fgets(line.data(), line.size(), s.pipe))
        s.first_line = line.data();
    std::smatch m;
    if (std::regex_search(s.first_line, m, std::regex(R"(127\.0\.0\.1:(\d+)/)")))
        s.port = std::stoi(m[1]);
    return s;
}

// Reads what is left (so the program never blocks on a full pipe) and returns the exit status.
int finish(Started& s, std::string* rest = nullptr)
{
    std::array<char, 4096> buffer;
    std::string printed;
    while (auto n = std::fread(buffer.data(), 1, buffer.size(), s.pipe))
        printed.append(buffer.data(), n);
    if (rest)
        *rest = printed;
    int status = ::pclose(s.pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A scenario in the temporary folder that plays the bundled game, with `rest` after its `game` line.
fs::path scenario_file(const std::string& name, const std::string& rest)
{
    auto file = fs::temp_directory_path() / ("pitstop-" + name + "-" + std::to_string(::getpid()) + ".scn");
    std::ofstream(file) << "game " << PITSTOP_SOURCE_DIR << "/game\n" << rest;
    return file;
}

test::RawResponse post(int port, const std::string& target, const std::string& body, const std::string& token)
{
    test::RawRequest r;
    r.method = "POST";
    r.target = target;
    r.headers["Host"] = "127.0.0.1:" + std::to_string(port);
    r.headers["Authorization"] = "Bearer " + token;
    r.body = body;
    return test::exchange(port, r);
}

TEST(InspectCommandTest, PrintsItsAddressFirstAndEndsWhenToldToQuit)
{
    auto s = start("--port 0 --token t0ken-t0ken-t0ken");
    ASSERT_TRUE(s.pipe);
    EXPECT_TRUE(std::regex_match(
        s.first_line, std::regex(R"(inspector: http://127\.0\.0\.1:\d+/\?token=t0ken-t0ken-t0ken\n)")))
        << s.first_line;
    ASSERT_GT(s.port, 0);
    auto state = test::exchange(s.port, test::RawRequest { "GET", "/api/state?token=t0ken-t0ken-t0ken",
                                              { { "Host", "127.0.0.1:" + std::to_string(s.port) } }, "" });
    EXPECT_EQ(state.status, 200);
    EXPECT_EQ(post(s.port, "/api/quit", "", "wrong").status, 403);
    EXPECT_EQ(post(s.port, "/api/quit", "", "t0ken-t0ken-t0ken").status, 200);
    EXPECT_EQ(finish(s), 0);
}

TEST(InspectCommandTest, TheAddressWorksWhateverTheTokenHolds)
{
    // The shell word is in single quotes; the token holds every character a URL's query treats specially.
    const std::string special = R"(a&b+c%d#e/f?g=h;"<>x)";
    auto s = start("--token '" + special + "'");
    ASSERT_GT(s.port, 0) << s.first_line;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s.first_line, m, std::regex(R"(/(\?token=\S+)\n)"))) << s.first_line;
    EXPECT_EQ(m[1].str(), "?token=a%26b%2Bc%25d%23e%2Ff%3Fg%3Dh%3B%22%3C%3Ex");
    auto page = test::exchange(
        s.port, test::RawRequest { "GET", "/" + m[1].str(), { { "Host", "127.0.0.1:" + std::to_string(s.port) } }, "" });
    EXPECT_EQ(page.status, 200) << page.body;
    // The page asks for its own files with the same escaped token.
    EXPECT_NE(page.body.find("app.js" + m[1].str()), std::string::npos);
    EXPECT_EQ(post(s.port, "/api/quit", "", special).status, 200);
    EXPECT_EQ(finish(s), 0);

    for (const std::string& weak : { std::string("t"), std::string("0123456789abcde"), std::string("'a b c d e f g h i'") }) {
        auto refused = start("--token " + weak);
        std::string why;
        EXPECT_EQ(finish(refused, &why), 2) << weak;
        EXPECT_NE((refused.first_line + why).find("pitstop inspect: the token must be at least 16 characters"),
            std::string::npos)
            << refused.first_line << why;
    }
}

TEST(InspectCommandTest, PlaysAScenarioFirstThenStaysLive)
{
    auto file = scenario_file("inspect", "load StartUp\nframes 2\nexpect scene MainMenu\npref set coins int 70\n"
                                         "expect pref coins 1\n");
    auto s = start("--token " + std::string(token) + " --scenario " + file.string());
    ASSERT_GT(s.port, 0) << s.first_line;
    auto answer = post(s.port, "/api/command", R"({"line": "expect pref coins 70"})", token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    auto recording = test::exchange(s.port, test::RawRequest { "GET", "/api/recording?token=" + std::string(token),
                                                  { { "Host", "localhost:" + std::to_string(s.port) } }, "" });
    // The scenario's lines come first, once each; the page's command after the frames that ran meanwhile.
    const auto& body = recording.body;
    EXPECT_EQ(body.find("game "), body.rfind("game ")) << body;
    auto set = body.find("pref set coins int 70\n");
    EXPECT_NE(set, std::string::npos) << body;
    EXPECT_NE(body.find("expect pref coins 70\n", set), std::string::npos) << body;
    post(s.port, "/api/quit", "", token);
    // The failed expectation is reported and the session goes on, to be looked into.
    std::string rest;
    EXPECT_EQ(finish(s, &rest), 0);
    EXPECT_NE(rest.find(file.string() + ":6: expected preference \"coins\" to be 1; found int 70"), std::string::npos)
        << rest;
    EXPECT_EQ(body.find("expect pref coins 1\n"), std::string::npos) << body;

    // A line that cannot run ends the start.
    scenario_file("inspect", "load Nowhere\n");
    auto stopped = start("--scenario " + file.string());
    std::string said;
    EXPECT_EQ(finish(stopped, &said), 2);
    EXPECT_NE((stopped.first_line + said).find(file.string() + ":2: "), std::string::npos) << said;

    // A typing mistake anywhere refuses the file before anything runs.
    scenario_file("inspect", "load StartUp\npresss Canvas\n");
    auto refused = start("--scenario " + file.string());
    std::string why;
    EXPECT_EQ(finish(refused, &why), 2);
    EXPECT_NE((refused.first_line + why).find(file.string() + ":3: "), std::string::npos) << why;
    EXPECT_EQ((refused.first_line + why).find("start from json parsing"), std::string::npos) << why;
    fs::remove(file);
}

TEST(InspectCommandTest, PrintsTheLogAsRunDoes)
{
    // More lines than the inspector is told to hold: each is printed as it is written, none lost to the window.
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "event chartboost didFailToLoadInterstitial L" + std::to_string(i) + " NoAdFound\n";
    auto file = scenario_file("inspect-log", "phase start\nload StartUp\nframes 30\nrestart\nphase again\n"
                                             "load StartUp\nframes 30\n" + many);
    auto s = start("--token " + std::string(token) + " --log-lines 100 --scenario " + file.string());
    ASSERT_GT(s.port, 0) << s.first_line;
    post(s.port, "/api/quit", "", token);
    std::string inspected;
    EXPECT_EQ(finish(s, &inspected), 0);

    Started run { ::popen((std::string(PITSTOP_BINARY) + " run " + file.string()).c_str(), "r") };
    std::string ran;
    EXPECT_EQ(finish(run, &ran), 0) << ran;
    fs::remove(file);
    // The run's log, between its header and its closing lines, is how the inspector's output begins (the
    // inspector goes on running frames until it is told to quit).
    auto from = ran.find('\n') + 1;
    auto to = ran.find("PASS ");
    ASSERT_NE(to, std::string::npos) << ran;
    auto log = ran.substr(from, to - from);
    std::regex folder("/tmp/pitstop-[A-Za-z0-9]{6}");
    EXPECT_EQ(std::regex_replace(inspected.substr(0, log.size()), folder, "DATA"), std::regex_replace(log, folder, "DATA"));
    EXPECT_NE(log.find("-- restart\n-- phase again\n"), std::string::npos) << log;
    EXPECT_NE(log.find("NoAdFound at location L0\n"), std::string::npos) << log;
}

// The program with its id, so a test can signal it; its output is read from a pipe.
struct Spawned {
    pid_t pid = -1;
    FILE* out = nullptr;
    int port = 0;
};

Spawned spawn_inspect(std::vector<std::string> arguments)
{
    Spawned s;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    arguments.insert(arguments.begin(), { PITSTOP_BINARY, "inspect" });
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&s.pid, PITSTOP_BINARY, &actions, nullptr, argv.data(), environ) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    s.out = ::fdopen(pipe_fds[0], "r");
    std::array<char, 512> line {};
    std::smatch m;
    std::string first = s.out && std::fgets(line.data(), line.size(), s.out) ? line.data() : "";
    if (std::regex_search(first, m, std::regex(R"(127\.0\.0\.1:(\d+)/)")))
        s.port = std::stoi(m[1]);
    return s;
}

// The exit status once the program has ended within `seconds`; nullopt (and the program killed) if not.
std::optional<int> exit_within(Spawned& s, int seconds)
{
    // The output is read on so the program never blocks on a full pipe.
    std::thread reader([out = s.out] {
        std::array<char, 4096> buffer;
        while (std::fread(buffer.data(), 1, buffer.size(), out) > 0) {
        }
    });
    std::optional<int> status;
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int raw = 0;
        if (::waitpid(s.pid, &raw, WNOHANG) == s.pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!status) {
        ::kill(s.pid, SIGKILL);
        ::waitpid(s.pid, nullptr, 0);
    }
    reader.join();
    std::fclose(s.out);
    return status;
}

TEST(InspectCommandTest, ASignalEndsALongCommandAndTheProgram)
{
    for (int signal : { SIGINT, SIGTERM }) {
        auto s = spawn_inspect({ "--token", token });
        ASSERT_GT(s.port, 0) << "signal " << signal;
        // Days of frames; the answer comes only when the command ends.
        auto answer = std::async(std::launch::async,
            [&] { return post(s.port, "/api/command", R"({"line": "frames 1000000000000"})", token); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(s.pid, signal);
        EXPECT_EQ(exit_within(s, 5), std::optional<int>(0)) << "signal " << signal;
        auto said = answer.get();
        EXPECT_NE(said.body.find("interrupted"), std::string::npos) << said.status << " " << said.body;
    }
}

TEST(InspectCommandTest, ABadStartSaysWhyAndExitsTwo)
{
    // A port already taken on the loopback address.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(fd, 1);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    auto taken = start("--port " + std::to_string(ntohs(address.sin_port)));
    std::string rest;
    EXPECT_EQ(finish(taken, &rest), 2);
    EXPECT_NE((taken.first_line + rest).find("cannot listen on 127.0.0.1:"), std::string::npos) << taken.first_line << rest;
    ::close(fd);

    for (const std::string& arguments : { std::string("--port 70000"), std::string("--game /nonexistent"),
             std::string("--frobnicate"), std::string("--log-lines 99"), std::string("--log-lines 1000001"),
             std::string("--log-lines lots") }) {
        auto s = start(arguments);
        std::string more;
        EXPECT_EQ(finish(s, &more), 2) << arguments;
        EXPECT_NE((s.first_line + more).find("pitstop inspect:"), std::string::npos) << arguments;
    }
}

}
}
