#include <pitstop/cli/ChartboostSettingsCommand.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Files {
    fs::path dir = fs::temp_directory_path() / ("pitstop-cb-" + std::to_string(::getpid()));
    Files() { fs::create_directories(dir); }
    ~Files() { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

int run(std::vector<std::string> args, std::string& err)
{
    std::ostringstream out, e;
    int status = pitstop::run_chartboost_settings_command(args, out, e);
    err = e.str();
    return status;
}

}

TEST(ChartboostSettingsCommand, WritesTheScenesIdsAndKeepsTheFilesOtherMembers)
{
    Files f;
    auto scene = f.write("StartUp.json",
        R"({"objects":[{"name":"Ads","children":[{"name":"Ids","components":[{"type":"AdsIds_GT",)"
        R"("chartboostId":"cb-id","chartboostSignature":"cb-sig"}]}]}]})");
    auto settings = f.write("settings.json", R"({"iosAppId":"keep"})");
    std::string err;
    ASSERT_EQ(run({ scene.string(), settings.string() }, err), 0) << err;
    auto j = nlohmann::json::parse(slurp(settings));
    EXPECT_EQ(j["androidAppId"], "cb-id");
    EXPECT_EQ(j["androidAppSignature"], "cb-sig");
    EXPECT_EQ(j["iosAppId"], "keep");
}

TEST(ChartboostSettingsCommand, RefusesScenesWithoutTheIdsAndLeavesTheFile)
{
    struct Case {
        const char* scene;
        int status;
    };
    for (auto c : { Case { R"({"objects":[{"name":"Empty"}]})", 1 },
             Case { R"({"objects":[{"name":"Ids","components":[{"type":"AdsIds_GT","chartboostId":7}]}]})", 1 },
             Case { "not json", 2 } }) {
        Files f;
        auto scene = f.write("S.json", c.scene);
        auto settings = f.write("settings.json", R"({"androidAppId":"old"})");
        std::string err;
        EXPECT_EQ(run({ scene.string(), settings.string() }, err), c.status) << c.scene;
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(slurp(settings), R"({"androidAppId":"old"})");
    }
}
