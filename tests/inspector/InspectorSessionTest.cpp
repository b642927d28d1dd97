// A session driven through the API, the way the page drives it, and its recording replayed by `pitstop run`.

#include <pitstop/inspector/Inspector.h>
#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace pitstop {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path game = fs::path(PITSTOP_SOURCE_DIR) / "game";

class InspectorSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.setup()) << sim_.setup().error();
        ASSERT_TRUE(done(inspector_.play_line("game " + game.string(), fs::current_path())));
        std::ifstream setup(game / "inspect.scn");
        for (std::string line; std::getline(setup, line);)
            ASSERT_TRUE(done(inspector_.play_line(line, game))) << line;
        ASSERT_TRUE(done(inspector_.play_line("load StartUp", game)));
    }

    // The main loop's part: frames run on their own, one at a time.
    void run_frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(sim_.frame());
            inspector_.after_frames(1);
        }
    }

    ApiResponse post(const std::string& path, const json& body)
    {
        return inspector_.handle(ApiRequest { "POST", path, {}, body.dump() });
    }
    json get(const std::string& path, std::map<std::string, std::string> params = {})
    {
        auto response = inspector_.handle(ApiRequest { "GET", path, std::move(params), "" });
        EXPECT_EQ(response.status, 200) << path << ": " << response.body;
        return json::parse(response.body, nullptr, false);
    }

    std::string formatted_log() const
    {
        std::string out;
        for (const auto& line : const_cast<Simulation&>(sim_).log().lines())
            out += format_log_line(line) + '\n';
        return out;
    }

    Simulation sim_;
    Inspector inspector_ { sim_, InspectorSetup { game, "StartUp" } };
};

TEST_F(InspectorSessionTest, TheRecordingReplaysToTheSameLog)
{
    run_frames(200);
    EXPECT_EQ(get("/api/state")["scene"], "MainMenu");
    EXPECT_EQ(post("/api/command", { { "line", "press Canvas/MainMenuPanel/Selection" } }).status, 200);
    run_frames(90);
    EXPECT_EQ(post("/api/command", { { "line", "sdk admob interstitial nofill" } }).status, 200);
    EXPECT_EQ(post("/api/command", { { "line", "press Canvas/SelectionPanel/Back" } }).status, 200);
    EXPECT_EQ(post("/api/command", { { "line", "wait 1.5" } }).status, 200);
    EXPECT_EQ(post("/api/command", { { "line", "press Canvas/MainMenuPanel/Store" } }).status, 200);
    run_frames(2);
    EXPECT_EQ(post("/api/command", { { "line", "press Canvas/GunStore/FreeCoins" } }).status, 200);
    EXPECT_EQ(post("/api/command", { { "line", "press Canvas/WatchVideoScreen/VideoStore/Tier1/Watch" } }).status, 200);
    run_frames(60);
    EXPECT_EQ(get("/api/prefs")["coins"], 50);
    // A press the player could not make is answered and left out of the recording.
    auto refused = post("/api/command", { { "line", "press Canvas/Nothing/Here" } });
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(post("/api/command", { { "line", "restart" } }).status, 200);
    EXPECT_EQ(post("/api/command", { { "line", "load StartUp" } }).status, 200);
    run_frames(30);

    auto file = fs::temp_directory_path() / ("pitstop-recording-" + std::to_string(::getpid()) + ".scn");
    // Kept beside the game folder's files, the recording names none of this machine's paths.
    auto in_game = inspector_.handle(ApiRequest { "GET", "/api/recording", {}, "" }).body;
    EXPECT_EQ(in_game.find(game.string()), std::string::npos) << in_game;
    EXPECT_NE(in_game.find("\ngame .\n"), std::string::npos) << in_game;
    EXPECT_NE(in_game.find(" file docs/adconfig.json\n"), std::string::npos) << in_game;
    auto recording = inspector_.handle(
        ApiRequest { "GET", "/api/recording", { { "folder", file.parent_path().string() } }, "" }).body;
    EXPECT_EQ(recording.find("Nothing/Here"), std::string::npos);
    // The frames the clock ran on its own are the game seconds they took.
    EXPECT_EQ(recording.find("\nframes "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nwait 1.5\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("expect pref coins 50"), std::string::npos) << recording;
    // Each request's outcome is expected where it ended, once the parser knows the expectation.
    if (CommandSession::accepts({ "expect", "request", "MainMenu", "none" }))
        EXPECT_NE(recording.find("expect request MainMenu none\n"), std::string::npos) << recording;

    // A page following the recording gets it in parts: all of it from 0, nothing new from where it ended,
    // and no answer from inside a line or past the end.
    auto part = [&](std::uint64_t from) {
        return inspector_.handle(ApiRequest { "GET", "/api/recording", { { "from", std::to_string(from) } }, "" });
    };
    auto whole = nlohmann::json::parse(part(0).body);
    EXPECT_EQ(whole["header"].get<std::string>() + whole["lines"].get<std::string>() + whole["tail"].get<std::string>(),
        in_game);
    const auto end = whole["end"].get<std::uint64_t>();
    EXPECT_EQ(nlohmann::json::parse(part(end).body)["lines"], "");
    EXPECT_EQ(part(end - 1).status, 400);
    EXPECT_EQ(part(end + 1000).status, 400);

    std::ofstream(file) << recording;
    std::string command = std::string(PITSTOP_BINARY) + " run " + file.string() + " 2>&1";
    std::string printed;
    if (auto* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        while (auto n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            printed.append(buffer.data(), n);
        EXPECT_EQ(::pclose(pipe), 0) << printed << "\n--- recording:\n" << recording;
    }
    fs::remove(file);
    // Each run keeps its data in a temporary folder of its own, whose name the log shows.
    std::regex folder("/tmp/pitstop-[A-Za-z0-9]{6}");
    auto expected = formatted_log() + "PASS " + file.string() + "\n1 passed, 0 failed\n";
    // The runner's own lines (the file's header, restart and phase marks) are not the game's log.
    std::regex structure("(^|\n)(== |-- )[^\n]*", std::regex::extended);
    printed = std::regex_replace(printed, structure, "");
    if (!printed.empty() && printed.front() == '\n')
        printed.erase(0, 1);
    EXPECT_EQ(std::regex_replace(printed, folder, "DATA"), std::regex_replace(expected, folder, "DATA"));
}

// A page shows the newest lines of a long recording: it asks for at most that many, and the answer says
// where they begin and how many lines there are in all, so the page can say how many it leaves out.
TEST_F(InspectorSessionTest, APageFollowingTheRecordingGetsAtMostTheLinesItShows)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(post("/api/command", { { "line", "pref set Note int " + std::to_string(i) } }).status, 200);
    auto whole = get("/api/recording", { { "from", "0" } });
    const auto all = whole["lines"].get<std::string>();
    const auto count = whole["count"].get<std::size_t>();
    EXPECT_EQ(std::size_t(std::count(all.begin(), all.end(), '\n')), count);
    ASSERT_NE(all.find("pref set Note int 27\n"), std::string::npos) << all;

    // Offsets are into the recording as kept (its files named in full), so these are counted from its end.
    const auto end = whole["end"].get<std::size_t>();
    const std::string last_three = "pref set Note int 27\npref set Note int 28\npref set Note int 29\n";
    auto newest = get("/api/recording", { { "from", "0" }, { "last", "3" } });
    EXPECT_EQ(newest["lines"], last_three);
    EXPECT_EQ(newest["from"], end - last_three.size());
    EXPECT_EQ(newest["count"], count);
    EXPECT_EQ(newest["end"], whole["end"]);
    EXPECT_EQ(newest["tail"], whole["tail"]);
    // From a later line, fewer than `last` may follow: those come, from where the page asked.
    const auto late = std::to_string(end - last_three.size() + last_three.find("pref set Note int 28"));
    auto fewer = get("/api/recording", { { "from", late }, { "last", "10" } });
    EXPECT_EQ(fewer["from"].dump(), late);
    EXPECT_EQ(fewer["lines"], "pref set Note int 28\npref set Note int 29\n");

    for (const char* bad : { "0", "-1", "x", "" }) {
        auto refused = inspector_.handle(ApiRequest { "GET", "/api/recording", { { "from", "0" }, { "last", bad } }, "" });
        EXPECT_EQ(refused.status, 400) << "last=" << bad;
        EXPECT_NE(refused.body.find("last takes a number of lines"), std::string::npos) << refused.body;
    }
}

// The Timeline's Sound lane: an AppLovin interstitial on screen mutes the game and its end gives the sound
// back, and the page following the timeline is told each change.
TEST_F(InspectorSessionTest, TheTimelineCarriesTheSoundsChanges)
{
    run_frames(200);
    const auto since = get("/api/timeline")["order"].get<std::uint64_t>();
    ASSERT_EQ(post("/api/command", { { "line", "event applovin DISPLAYEDINTER" } }).status, 200);
    ASSERT_EQ(post("/api/command", { { "line", "event applovin HIDDENINTER" } }).status, 200);
    const auto since_then = get("/api/timeline", { { "since", std::to_string(since) } });
    std::vector<std::string> volumes;
    for (const auto& e : since_then["events"])
        if (e["kind"] == "audio" && e["name"] == "volume")
            volumes.push_back(e["args"]["volume"]);
    EXPECT_EQ(volumes, (std::vector<std::string> { "0", "1" })) << since_then.dump();
}

TEST_F(InspectorSessionTest, EveryControlCharacterInAWordIsRecordedSoItReplays)
{
    std::vector<std::string> names;
    for (int c = 1; c < 0x20; ++c)
        names.push_back("a" + std::string(1, static_cast<char>(c)) + "b");
    names.push_back("a\x7f" "b");
    for (const auto& name : names) {
        auto response = post("/api/command", { { "line", "phase \"" + name + "\"" } });
        ASSERT_EQ(response.status, 200) << response.body;
    }
    // A line with a raw NUL is refused; the escape says it.
    ASSERT_EQ(post("/api/command", { { "line", R"(phase "a\x00b")" } }).status, 200);
    names.push_back(std::string("a\0b", 3));

    auto recording = inspector_.handle(ApiRequest { "GET", "/api/recording", {}, "" }).body;
    auto replay = parse_scenario("recorded.scn", recording);
    ASSERT_TRUE(replay) << replay.error() << "\n" << recording;
    std::vector<std::string> phases;
    for (const auto& command : replay->commands)
        if (auto* phase = std::get_if<scenario::Phase>(&command.command))
            phases.push_back(phase->name);
    EXPECT_EQ(phases, names) << recording;
}

TEST_F(InspectorSessionTest, TheApiNeverReachesOutsideTheGameAndDataFolders)
{
    auto outside = fs::path(PITSTOP_SOURCE_DIR) / "CMakeLists.txt";
    for (const std::string& line : std::vector<std::string> { "serve /x file ../CMakeLists.txt",
             "serve /x file " + outside.string(), "file copy x.txt ../CMakeLists.txt",
             "expect file x same ../CMakeLists.txt", "game /" }) {
        auto response = post("/api/command", { { "line", line } });
        EXPECT_EQ(response.status, 403) << line << ": " << response.body;
    }
    // Names in the data folder are single file names; the folder refuses any other.
    auto escape = sim_.directory() / "escape.txt";
    auto response = post("/api/command", { { "line", "file write ../escape.txt hello" } });
    EXPECT_EQ(response.status, 422) << response.body;
    EXPECT_FALSE(fs::exists(escape));
}

TEST_F(InspectorSessionTest, BadRequestsGetClearAnswers)
{
    using namespace std::string_literals;
    struct Case {
        std::string method, path, body;
        int status;
        std::map<std::string, std::string> params = {};
    };
    for (const auto& c : std::vector<Case> {
             { "POST", "/api/command", "not json", 400 },
             { "POST", "/api/command", R"({"line": 5})", 400 },
             { "POST", "/api/command", R"({"line": "presss Canvas"})", 400 },
             { "POST", "/api/command", R"({"line": "# only a comment"})", 400 },
             // A standard reader stops at nothing: the whole body is the one JSON value.
             { "POST", "/api/command", R"({"line": "phase a"})"s + '\0' + "junk", 400 },
             { "POST", "/api/command", R"({"line": "phase a"} {"line": "phase b"})", 400 },
             { "POST", "/api/clock", R"({"mode": "slow"})", 400 },
             { "POST", "/api/clock", R"({"mode": 5})", 400 },
             { "POST", "/api/clock", R"({"mode": "pause"})"s + '\0' + "junk", 400 },
             { "GET", "/api/nothing", "", 404 },
             { "GET", "/api/picture", "", 404 },
             { "GET", "/api/log", "", 400, { { "since", "x" } } },
             { "GET", "/api/log", "", 400, { { "since", "-1" } } },
             { "GET", "/api/log", "", 400, { { "since", "1e3" } } },
             { "GET", "/api/log", "", 400, { { "since", "" } } },
             { "GET", "/api/log", "", 400, { { "since", "9007199254740992" } } },
             { "GET", "/api/requests", "", 400, { { "from", "1e3" } } },
             { "GET", "/api/requests", "", 400, { { "from", "0" } } },
             { "GET", "/api/requests", "", 400, { { "from", "-1" } } },
             { "GET", "/api/requests", "", 400, { { "from", "2147483648" } } },
         }) {
        auto response = inspector_.handle(ApiRequest { c.method, c.path, c.params, c.body });
        auto what = c.method + " " + c.path + " " + c.body + (c.params.empty() ? "" : " " + c.params.begin()->second);
        EXPECT_EQ(response.status, c.status) << what;
        EXPECT_TRUE(json::parse(response.body, nullptr, false).contains("error")) << what << ": " << response.body;
    }
    auto refused = inspector_.handle(ApiRequest { "GET", "/api/requests", { { "from", "1e3" } }, "" });
    EXPECT_NE(refused.body.find(R"(from takes a request id: \"1e3\" is not a whole number)"), std::string::npos)
        << refused.body;
    EXPECT_EQ(get("/api/log", { { "since", "9007199254740991" } })["lines"].size(), 0u);
    EXPECT_EQ(get("/api/requests", { { "from", "2147483647" } })["requests"].size(), 0u);
}

TEST_F(InspectorSessionTest, ViewsShowTheRunningGame)
{
    run_frames(200);
    auto tree = get("/api/tree");
    EXPECT_EQ(tree["scene"], "MainMenu");
    auto dump = tree.dump();
    EXPECT_NE(dump.find("\"Canvas/MainMenuPanel/Selection\""), std::string::npos);
    auto networks = get("/api/networks")["networks"];
    ASSERT_EQ(networks.size(), 5u);
    std::vector<std::string> titles;
    for (const auto& n : networks)
        titles.push_back(n["title"]);
    EXPECT_EQ(titles, (std::vector<std::string> { "AdMob", "Unity Ads", "AppLovin", "Chartboost", "Game services" }));
    EXPECT_TRUE(networks[0]["setUp"].get<bool>());
    auto log = get("/api/log", { { "since", "3" } });
    EXPECT_EQ(log["from"], 3);
    EXPECT_EQ(log["total"].get<std::size_t>(), sim_.log().lines().size());
    EXPECT_EQ(log["lines"].size(), sim_.log().lines().size() - 3);
    auto prefs = get("/api/prefs");
    EXPECT_EQ(prefs["guns"], json::array({ 0 }));
}

}
}
