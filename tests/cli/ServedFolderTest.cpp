/*
 * Checks how serve_folder turns a folder on disk into HTTP routes: which files it registers, what
 * it rewrites in them, and what makes it refuse the whole folder. Most tests hand it Routes, which
 * only records path and body, so the result can be read without a network. The last test uses a
 * real LoopbackServer and fetches over HTTP. The fixture builds the folder before each test and
 * removes it afterwards.
 */
#include <pitstop/cli/ServedFolder.h>
#include <pitstop/base/ReadFile.h>

#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/simulation/LoopbackServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

class Routes : public RouteServer {
public:
    void serve(std::string path, SimRoute route) override { routes[path] = route.body; }
    int requests(std::string_view) const override { return 0; }
    std::string base_url() const override { return "http://127.0.0.1:1"; }
    std::map<std::string, std::string> routes;
};

class ServedFolder : public testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pitstop-served-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir / "pictures"); }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // serve_folder reads them. Binary mode keeps line endings as given.
    void write(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
};

TEST_F(ServedFolder, TextFilesAreTemplatesAndPicturesServedAsTheyAre)
{
    // Eight signature bytes plus the nine of ${server} make 17. The placeholder inside shows that
    // a picture is not treated as a template.
    const std::string picture = std::string("\x89PNG\r\n\x1a\n${server}", 17);
    write("links.json", R"({"url": "${server}/pictures/a.png", "again": "${server}"})");
    write("pictures/a.png", picture);
    Routes routes;
    auto served = serve_folder(routes, dir, "/t0k", "http://127.0.0.1:9/t0k");
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(*served, 2);
    EXPECT_EQ(routes.routes["/t0k/links.json"],
        R"({"url": "http://127.0.0.1:9/t0k/pictures/a.png", "again": "http://127.0.0.1:9/t0k"})");
    EXPECT_EQ(routes.routes["/t0k/pictures/a.png"], picture);
}

TEST_F(ServedFolder, WhatIsNotAFolderIsRefused)
{
    write("file.txt", "x");
    Routes routes;
    for (const auto& path : { dir / "file.txt", dir / "missing" }) {
        auto served = serve_folder(routes, path, "/t", "");
        ASSERT_FALSE(served);
        EXPECT_NE(served.error().find(path.string()), std::string::npos) << served.error();
    }
    EXPECT_TRUE(routes.routes.empty());
}

TEST_F(ServedFolder, ALinkIsServedOnlyWhenItStaysInTheFolder)
{
    // It lies beside the served folder, so TearDown does not remove it and the test has to.
    auto outside = fs::temp_directory_path() / ("pitstop-served-outside-" + std::to_string(::getpid()));
    std::ofstream(outside) << "private";
    write("doc.json", "{}");
    fs::create_symlink(dir / "doc.json", dir / "pictures" / "same.json");
    // A relative target is resolved from the link's own folder, so ../doc.json in pictures is the
    // doc.json at the top.
    fs::create_symlink("../doc.json", dir / "pictures" / "relative.json");
    Routes inner;
    auto served = serve_folder(inner, dir, "/t", "");
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(inner.routes["/t/pictures/same.json"], "{}");
    EXPECT_EQ(inner.routes["/t/pictures/relative.json"], "{}");

    // Added only after the first pass, because one link out of the folder makes the whole call
    // fail.
    fs::create_symlink(outside, dir / "pictures" / "leak.json");
    Routes routes;
    served = serve_folder(routes, dir, "/t", "");
    ASSERT_FALSE(served) << "served " << routes.routes.size() << " routes";
    EXPECT_EQ(served.error(), (dir / "pictures" / "leak.json").string() + ": a link to " + outside.string()
        + ", outside the served folder; only links within it are served");
    for (const auto& [path, body] : routes.routes)
        EXPECT_NE(body, "private") << path;
    fs::remove(outside);
}

TEST_F(ServedFolder, AFileTooLargeToHoldIsRefusedUnread)
{
    write("doc.json", "{}");
    std::ofstream(dir / "huge.bin").close();
    fs::resize_file(dir / "huge.bin", max_file_bytes + 1); // sparse: no disk is used
    Routes routes;
    auto served = serve_folder(routes, dir, "/t", "");
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), (dir / "huge.bin").string() + ": 67108865 bytes, more than the 64 MiB a file may hold here");
}

TEST_F(ServedFolder, AFolderTooLargeToHoldIsRefusedUnread)
{
    // Five files of 60 MiB make 300 MiB, over the 256 MiB limit, while four would make 240 and
    // fit.
    for (int i = 0; i < 5; ++i) {
        auto file = dir / ("part-" + std::to_string(i) + ".bin");
        std::ofstream(file).close();
        fs::resize_file(file, 60 * 1024 * 1024); // sparse; each alone may be served
    }
    Routes routes;
    auto served = serve_folder(routes, dir, "/t", "");
    ASSERT_FALSE(served);
    EXPECT_EQ(served.error(), dir.string() + ": its files hold more than the 256 MiB a served folder may hold");
    EXPECT_TRUE(routes.routes.empty());
}

// Without the route prefix nobody else on the machine reads the folder.
TEST_F(ServedFolder, OnlyTheTokenPathAnswers)
{
    write("doc.json", "{}");
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(serve_folder(server, dir, "/secret", server.base_url() + "/secret"));
    CurlHttp http;
    auto fetch = [&](const std::string& path) {
        auto request = http.get(server.base_url() + path);
        // The loop drives the transfer by calling step(), for at most 2000 rounds of 5 ms, about
        // ten seconds. It may return an unfinished request, so callers check done() first.
        for (int i = 0; i < 2000 && !request->done(); ++i) {
            http.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return request;
    };
    auto good = fetch("/secret/doc.json");
    ASSERT_TRUE(good->done());
    ASSERT_TRUE(good->outcome()) << good->outcome().error();
    EXPECT_EQ(good->answer()->status, 200);
    EXPECT_EQ(good->answer()->body, "{}");
    // The file without the prefix, the prefix without a file, and a wrong prefix. A 404 is still
    // an answer, so answer() must be set.
    for (const char* guess : { "/doc.json", "/secret", "/other/doc.json" }) {
        auto refused = fetch(guess);
        ASSERT_TRUE(refused->done() && refused->answer()) << guess;
        EXPECT_EQ(refused->answer()->status, 404) << guess;
    }
}

}
}
