/*
 * Checks that writing the Chartboost credentials into a JSON settings file either succeeds whole
 * or leaves the disk as it was. The file is created when absent and merged into when it already
 * holds an object; other content, bad credentials or a failed write give an error. The tests
 * compare the file's bytes before and after, and count the folder's entries to catch a leftover
 * temporary file.
 */
#include <pitstop/ads/placement/ChartboostSettingsFile.h>

#include "tests/base/JsonFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named after the process id and the test, so runs side by side do
// not disturb each other's entry counts.
class ChartboostSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("cb-settings-" + std::to_string(::getpid()) + "-"
                   + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an interrupted run is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read(const fs::path& p)
    {
        // Binary mode on both sides keeps line ends untranslated, so the comparisons are byte for
        // byte.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next call reads it.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    // Counts direct children only; the empty braces make the end iterator.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

TEST_F(ChartboostSettingsFile, CreatesTheFileWithTheCredentials)
{
    auto file = dir_ / "ChartboostSettings.json";
    ASSERT_TRUE(write_chartboost_settings(file, "5f0c1a", "9b7e2d").ok());
    auto json = nlohmann::json::parse(read(file));
    EXPECT_EQ(json["androidAppId"], "5f0c1a");
    EXPECT_EQ(json["androidAppSignature"], "9b7e2d");
    EXPECT_EQ(entries(), 1u); // no temporary file left behind
}

TEST_F(ChartboostSettingsFile, ReplacesTheCredentialsAndKeepsOtherSettings)
{
    auto file = dir_ / "ChartboostSettings.json";
    write(file, R"({"androidAppId":"old","iosAppId":"ios-1","isLoggingEnabled":true})");
    ASSERT_TRUE(write_chartboost_settings(file, "new", "sig").ok());
    auto json = nlohmann::json::parse(read(file));
    EXPECT_EQ(json["androidAppId"], "new");
    EXPECT_EQ(json["androidAppSignature"], "sig");
    EXPECT_EQ(json["iosAppId"], "ios-1");
    EXPECT_EQ(json["isLoggingEnabled"], true);
}

TEST_F(ChartboostSettingsFile, LeavesAFileThatIsNotAnObjectAlone)
{
    // The second and third texts are valid JSON but not objects, so there is nowhere to put a
    // member; the last is an object cut short.
    for (const char* text : { "not json", "[1,2]", "\"text\"", "{\"androidAppId\":" }) {
        auto file = dir_ / "ChartboostSettings.json";
        write(file, text);
        auto written = write_chartboost_settings(file, "id", "sig");
        ASSERT_FALSE(written) << text;
        EXPECT_NE(written.error().find(file.string()), std::string::npos) << written.error();
        EXPECT_EQ(read(file), text);
        EXPECT_EQ(entries(), 1u);
    }
}

TEST_F(ChartboostSettingsFile, AFailedWriteKeepsTheOldFile)
{
    auto file = dir_ / "ChartboostSettings.json";
    write(file, R"({"androidAppId":"old"})");
    // Something that cannot be replaced stands where the temporary file goes.
    auto blocker = file;
    // Must match the temporary name the writer builds, the target plus ".tmp-" and the process id;
    // if that scheme changes, this no longer blocks anything.
    blocker += ".tmp-" + std::to_string(::getpid());
    // A directory with something in it can be neither opened as a file nor removed by a plain
    // delete.
    fs::create_directories(blocker / "inside");
    EXPECT_FALSE(write_chartboost_settings(file, "new", "sig"));
    EXPECT_EQ(read(file), R"({"androidAppId":"old"})");
}

TEST_F(ChartboostSettingsFile, AMissingFolderIsReported)
{
    auto file = dir_ / "Resources" / "ChartboostSettings.json";
    auto written = write_chartboost_settings(file, "id", "sig");
    ASSERT_FALSE(written);
    // The writer does not create the parent folder on its own.
    EXPECT_FALSE(fs::exists(dir_ / "Resources"));
}

TEST_F(ChartboostSettingsFile, CredentialsThatAreNotUtf8AreRefused)
{
    auto file = dir_ / "ChartboostSettings.json";
    write(file, R"({"androidAppId":"old"})");
    // The byte 0xFF occurs in no UTF-8 text, so this id cannot be stored as a JSON string.
    EXPECT_FALSE(write_chartboost_settings(file, "bad\xff", "sig"));
    EXPECT_EQ(read(file), R"({"androidAppId":"old"})");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(ChartboostSettingsFile, JsonFixturesHaveTheirVerdicts)
{
    // Every round overwrites the same file, so the entry count stays at one whatever the verdict.
    for (const auto& f : test::json_fixtures()) {
        auto file = dir_ / "ChartboostSettings.json";
        const auto text = test::json_fixture_text(f);
        write(file, text);
        auto written = write_chartboost_settings(file, "id", "sig");
        EXPECT_EQ(written.ok(), f.valid) << f.file << ": " << (written ? "" : written.error());
        if (!written) {
            EXPECT_NE(written.error().find(file.string()), std::string::npos) << written.error();
            EXPECT_EQ(read(file), text) << f.file;
        }
        EXPECT_EQ(entries(), 1u);
    }
}

}
}
