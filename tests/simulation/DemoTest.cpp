// The demo end to end, as `make demo` runs it: the real HTTP client against the embedded loopback server.

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <string>

namespace {

struct Output {
    std::string text;
    int status = -1;
};

Output run_demo(const std::string& args)
{
    std::string command = "cd " PITSTOP_SOURCE_DIR " && " PITSTOP_BINARY " demo " + args + " 2>&1";
    Output out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    while (auto n = fread(buf, 1, sizeof buf, pipe))
        out.text.append(buf, n);
    int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string summary_of(const std::string& text)
{
    auto at = text.find("\nSummary\n");
    return at == std::string::npos ? std::string() : text.substr(at + 1);
}

}

TEST(Demo, PlaysTheWholeSessionOverRealHttpAndSummarisesIt)
{
    auto out = run_demo("");
    ASSERT_EQ(out.status, 0) << out.text.substr(out.text.size() > 4000 ? out.text.size() - 4000 : 0);
    auto summary = summary_of(out.text);
    ASSERT_FALSE(summary.empty()) << "no summary";
    // Ads at every placement of the second run, a rewarded video paid out, a gun bought, the catalogue cached.
    for (const char* line : { "    Selection: 1 (admob 1)", "    MainMenu: 1 (admob 1)", "    Pause: 1 (unity 1)",
             "    GameEnd: 1 (chartboost 1)", "    start-up: 0; banners: 2 (admob 2)",
             // Unity Ads is asked for readiness, never for a load: its requests are the requests that asked it.
             "    unity       rewarded             7      0         0         0         0      7       7        7",
             "    ShowRewardedAd: 7 (shown by unity 7)", "  coins earned: 450, spent: 400, balance: 50",
             "  guns owned: 0 1 2", "  files cached: 4", "    Tarnwick_SelfCrossPromo.json" })
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    EXPECT_NE(out.text.find("PASS game/demo.scn"), std::string::npos);
}
