/*
 * Exercises the adconfig command inside the test process by calling run_adconfig_command with
 * string streams and comparing its exit status, output and error text. The main path passes data
 * from word to word through files: what encode prints goes to document, and what document prints
 * goes to decode, which lists the fields for one bundle. The fixture gives each test a folder of
 * its own, made before the test body and removed after it. The failure tests separate status 2,
 * for wrong usage and unusable paths, from status 1, for arguments that are well formed but whose
 * content is refused or not found.
 */
#include <pitstop/cli/AdConfigCommand.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pitstop {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    int status = run_adconfig_command(args, out, err);
    return { status, out.str(), err.str() };
}

class AdConfigCommand : public ::testing::Test {
protected:
    // The running test's name is part of the path, so tests of this fixture do not see each
    // other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("adconfig-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text)
    {
        auto path = dir / name;
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is handed to a command. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // The value of --banner-first must stay the last element: UsageErrors overwrites args.back()
    // to give that option a bad choice.
    std::vector<std::string> encode_args(std::string bundle, std::string unity)
    {
        return { "encode", "--bundle", bundle, "--unity", unity, "--banner", "ca-app-pub-3940256099942544/6300978111",
            "--interstitial", "ca-app-pub-3940256099942544/1033173712", "--rewarded",
            "ca-app-pub-3940256099942544/5224354917", "--app", "ca-app-pub-3940256099942544~5224354917",
            "--banner-first", "unity" };
    }
};

TEST_F(AdConfigCommand, ConstantsNamesAndValues)
{
    auto r = run({ "constants" });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "first_position 2\nsecond_position 5\nrun_start 8\nrun_step 3\nprefix_length 11\ndivisor 613\n");
}

TEST_F(AdConfigCommand, EncodeDocumentDecodeGivesWhatTheDeviceStores)
{
    auto mine = run(encode_args("com.example.racer", "1234567"));
    ASSERT_EQ(mine.status, 0) << mine.err;
    auto other = run(encode_args("com.example.other", "7654321"));
    ASSERT_EQ(other.status, 0) << other.err;
    // The other bundle's entry comes first, so decode passes only if it selects by bundle id;
    // taking the first entry would print 7654321 as the id.
    auto entries = write("entries.txt", other.out + "\n" + mine.out);

    auto doc = run({ "document", entries });
    ASSERT_EQ(doc.status, 0) << doc.err;
    auto docfile = write("doc.json", doc.out);

    auto stored = run({ "decode", docfile, "--bundle", "com.example.racer" });
    ASSERT_EQ(stored.status, 0) << stored.err;
    EXPECT_EQ(stored.out,
        "BundleId com.example.racer\n"
        "isStaticAdPeriorityMatters 0\n"
        "StaticAdPeriority Admob\n"
        "isBannerAdPeriorityMatters 1\n"
        "VideoAdPeriority Unity\n"
        "isRewardedAdPeriorityMatters 0\n"
        "RewardedAdPeriority Admob\n"
        "UnityAdIds 1234567\n"
        "AdmobBannerAdIds ca-app-pub-3940256099942544/6300978111\n"
        "AdmobInsterstitialAdIds ca-app-pub-3940256099942544/1033173712\n"
        "AdmobRewardedAdIds ca-app-pub-3940256099942544/5224354917\n"
        "AdmobAppIds ca-app-pub-3940256099942544~5224354917\n"
        "doesIdsUpdated 1\n");

    // One capital letter differs, so the lookup must be case-sensitive. No match is status 1 with
    // nothing printed.
    auto nobody = run({ "decode", docfile, "--bundle", "com.Example.racer" });
    EXPECT_EQ(nobody.status, 1);
    EXPECT_TRUE(nobody.out.empty());
}

TEST_F(AdConfigCommand, DecodeRejectsWhatTheDeviceRejects)
{
    // The first element does match the bundle, so the refusal comes from the array at the top
    // level and not from a failed lookup.
    auto top_array = write("array.json", R"([{"BundleId":"com.example.racer"},{"BundleId":"x"}])");
    auto r = run({ "decode", top_array, "--bundle", "com.example.racer" });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("rejected"), std::string::npos) << r.err;
}

TEST_F(AdConfigCommand, UsageErrors)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        { "frobnicate" },
        { "encode", "--bundle" },
        { "encode", "--bundle", "a", "--bundle", "b" },
        { "encode", "--bundle", "a" },
        { "decode" },
        { "decode", (dir / "missing.json").string(), "--bundle", "a" },
        { "document" },
        { "constants", "extra" },
    };
    for (const auto& args : bad) {
        auto r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    auto args = encode_args("com.example.racer", "1234567");
    args.back() = "both";
    EXPECT_EQ(run(args).status, 2);
    // Every option is present and well placed here; the id "1" itself is refused, hence 1 and not
    // the 2 of a usage error.
    EXPECT_EQ(run(encode_args("com.example.racer", "1")).status, 1);
}

}
}

namespace pitstop {
namespace {

TEST_F(AdConfigCommand, AFolderIsRefusedNotReadAsEmpty)
{
    for (auto args : { std::vector<std::string> { "document", dir.string() },
             std::vector<std::string> { "decode", dir.string(), "--bundle", "com.example.racer" } }) {
        auto r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err, "adconfig " + args[0] + ": " + dir.string() + ": is a directory, not a file\n") << args[0];
    }
}

}
}
