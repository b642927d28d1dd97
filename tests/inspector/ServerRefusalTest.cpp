// The inspector's server against real sockets: who is refused, and how.

#include "RawHttp.h"

#include <pitstop/inspector/InspectorServer.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace pitstop {
namespace {

using test::RawConnection;
using test::RawRequest;
using test::exchange;
using test::raw_bytes;

constexpr const char* token = "0123456789abcdef0123456789abcdef";

class ServerRefusalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = server_.start(0, token);
        ASSERT_TRUE(started) << started.error();
        port_ = *started;
        // Stands in for the game's main loop: answers between "frames" with what it was asked.
        main_ = std::thread([this] {
            while (!stop_) {
                queue_.serve([](const ApiRequest& r) {
                    return ApiResponse { 200, "application/json",
                        "{\"path\":\"" + r.path + "\",\"body\":" + std::to_string(r.body.size()) + "}" };
                });
                queue_.wait_until(MainThreadQueue::Clock::now() + std::chrono::milliseconds(5));
            }
        });
    }
    void TearDown() override
    {
        stop_ = true;
        queue_.wake();
        main_.join();
        server_.stop();
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    RawRequest request(std::string method, std::string target) const
    {
        RawRequest r;
        r.method = std::move(method);
        r.target = std::move(target);
        r.headers["Host"] = host();
        return r;
    }

    MainThreadQueue queue_;
    EventFeed feed_;
    // Short, so that slow clients are cut soon; a test's whole request takes a fraction of it.
    static constexpr std::chrono::milliseconds request_time { 400 };
    InspectorServer server_ { queue_, feed_, request_time };
    int port_ = 0;
    std::atomic<bool> stop_ { false };
    std::thread main_;
};

TEST_F(ServerRefusalTest, TokenHostAndOriginDecideEachRequest)
{
    const std::string own = "http://127.0.0.1:" + std::to_string(port_);
    const std::string with_token = std::string("/api/state?token=") + token;
    struct Case {
        const char* what;
        std::string method, target;
        std::map<std::string, std::string> headers; // Host is added unless given
        int status;
    };
    std::vector<Case> cases {
        { "no token", "GET", "/api/state", {}, 403 },
        { "a wrong token", "GET", "/api/state?token=0123456789abcdef0123456789abcdee", {}, 403 },
        { "the token's first half", "GET", "/api/state?token=0123456789abcdef", {}, 403 },
        { "the token and more", "GET", with_token + "0", {}, 403 },
        { "the token in the query", "GET", with_token, {}, 200 },
        { "the token as a bearer", "GET", "/api/state", { { "Authorization", std::string("Bearer ") + token } }, 200 },
        { "the token without Bearer", "GET", "/api/state", { { "Authorization", token } }, 403 },
        { "the page without a token", "GET", "/", {}, 403 },
        { "the page with the token", "GET", std::string("/?token=") + token, {}, 200 },
        { "a rebound name", "GET", with_token, { { "Host", "evil.example:" + std::to_string(port_) } }, 403 },
        { "another port", "GET", with_token, { { "Host", "127.0.0.1:" + std::to_string(port_ + 1) } }, 403 },
        { "no port", "GET", with_token, { { "Host", "127.0.0.1" } }, 403 },
        { "localhost", "GET", with_token, { { "Host", "localhost:" + std::to_string(port_) } }, 200 },
        { "a POST from another site", "POST", std::string("/api/command?token=") + token,
            { { "Origin", "http://evil.example" } }, 403 },
        { "a POST from another port", "POST", std::string("/api/command?token=") + token,
            { { "Origin", "http://127.0.0.1:" + std::to_string(port_ + 1) } }, 403 },
        { "a POST from the page", "POST", std::string("/api/command?token=") + token, { { "Origin", own } }, 200 },
        { "a POST from a script", "POST", std::string("/api/command?token=") + token, {}, 200 },
        { "a POST from another site without the token", "POST", "/api/command", { { "Origin", "http://evil.example" } },
            403 },
    };
    for (const auto& c : cases) {
        auto r = request(c.method, c.target);
        for (const auto& [name, value] : c.headers)
            r.headers[name] = value;
        auto response = exchange(port_, r);
        EXPECT_EQ(response.status, c.status) << c.what;
        if (c.status == 403)
            EXPECT_EQ(response.body.find("\"path\""), std::string::npos) << c.what << ": the main thread saw it";
    }
}

TEST_F(ServerRefusalTest, NoResponseCarriesCorsHeaders)
{
    auto preflight = request("OPTIONS", std::string("/api/command?token=") + token);
    preflight.headers["Origin"] = "http://evil.example";
    preflight.headers["Access-Control-Request-Method"] = "POST";
    auto allowed = request("GET", std::string("/api/state?token=") + token);
    allowed.headers["Origin"] = "http://evil.example";
    for (const auto& r : { preflight, allowed, request("GET", "/api/state"), request("GET", std::string("/?token=") + token) }) {
        auto response = exchange(port_, r);
        EXPECT_NE(response.status, 0);
        for (const auto& [name, value] : response.headers)
            EXPECT_NE(name.rfind("access-control-", 0), 0u) << r.method << " " << r.target << ": " << name;
    }
}

TEST_F(ServerRefusalTest, BodiesOverSixtyFourKibibytesAreRefused)
{
    auto post = request("POST", std::string("/api/command?token=") + token);
    post.body.assign(InspectorServer::max_body, 'x');
    auto at_cap = exchange(port_, post);
    EXPECT_EQ(at_cap.status, 200);
    EXPECT_NE(at_cap.body.find("\"body\":65536"), std::string::npos) << at_cap.body;

    post.body.push_back('x');
    auto over = exchange(port_, post);
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body.find("\"path\""), std::string::npos);
}

TEST_F(ServerRefusalTest, OnlyBodiesSizedUpFrontAreRead)
{
    const std::string head = "POST /api/command?token=" + std::string(token) + " HTTP/1.1\r\nHost: " + host() + "\r\n";
    // Two chunks that together pass the limit, as a client streaming a body would send them.
    std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    for (std::size_t part : { InspectorServer::max_body / 2, InspectorServer::max_body / 2 + 1 }) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part);
        chunked += size + std::string(part, 'x') + "\r\n";
    }
    chunked += "0\r\n\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    for (const auto& c : std::vector<Case> {
             { "a chunked body over the limit", chunked, 411 },
             { "a small chunked body", head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411 },
             { "a POST without a length", head + "\r\n{\"line\": \"phase a\"}", 411 },
             { "a length that is not a number", head + "Content-Length: 1e3\r\n\r\n", 400 },
             { "a length over the limit", head + "Content-Length: 65537\r\n\r\n", 413 },
             { "a length past 64 bits", head + "Content-Length: 99999999999999999999\r\n\r\n", 400 },
         }) {
        RawConnection connection(port_);
        ASSERT_TRUE(connection.send(c.bytes)) << c.what;
        auto response = connection.read();
        EXPECT_EQ(response.status, c.status) << c.what;
        EXPECT_EQ(response.body.find("\"path\""), std::string::npos) << c.what << ": the main thread saw it";
        EXPECT_NE(response.body.find("\"error\""), std::string::npos) << c.what << ": " << response.body;
        // What is left of the body is never read as a next request: the connection ends.
        EXPECT_TRUE(connection.closed_by_server()) << c.what;
    }
}

TEST_F(ServerRefusalTest, AnEndlessHeadIsCutNotRead)
{
    // httplib reads a header line whole before it looks at its length; the connection's byte bound stops it
    // at once, long before any read timeout.
    RawConnection connection(port_, 2);
    connection.send("GET /api/state?token=" + std::string(token) + " HTTP/1.1\r\nHost: " + host() + "\r\nX-Long: ");
    connection.send(std::string(4 * InspectorServer::max_head + InspectorServer::max_body, 'a')); // may fail half-way
    EXPECT_TRUE(connection.closed_by_server());
}

// Sends one byte at a time to each of its connections until told to stop, as slow clients would.
class Trickle {
public:
    Trickle(int port, int connections, const std::vector<std::string>& starts)
    {
        for (int i = 0; i < connections; ++i) {
            open_.push_back(std::make_unique<RawConnection>(port));
            open_.back()->send(starts[static_cast<std::size_t>(i) % starts.size()]);
            // The server's accept queue is short; a burst of connections would wait a second for a retry.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                for (auto& c : open_)
                    c->send("x");
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
    }
    ~Trickle() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::vector<std::unique_ptr<RawConnection>>& connections() { return open_; }

private:
    std::vector<std::unique_ptr<RawConnection>> open_;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

TEST_F(ServerRefusalTest, SlowClientsAreCutSoOthersAreAnswered)
{
    // As many slow clients as the server has threads: some trickle a header line, some a body.
    const std::string api = "GET /api/state?token=" + std::string(token) + " HTTP/1.1\r\nHost: " + host() + "\r\n";
    const std::string post = "POST /api/command?token=" + std::string(token) + " HTTP/1.1\r\nHost: " + host()
        + "\r\nContent-Length: 60000\r\n\r\n{\"line\": \"";
    Trickle slow(port_, InspectorServer::threads, { api + "X-Slow: ", post });
    auto answer = exchange(port_, request("GET", std::string("/api/state?token=") + token));
    EXPECT_EQ(answer.status, 200);
    slow.stop();
    for (auto& c : slow.connections())
        EXPECT_TRUE(c->closed_by_server());
}

TEST_F(ServerRefusalTest, StopDoesNotWaitForSlowClients)
{
    // A bound far longer than the test: only stop() can end these connections in time.
    MainThreadQueue queue;
    EventFeed feed;
    InspectorServer patient(queue, feed, std::chrono::minutes(10));
    auto port = patient.start(0, token);
    ASSERT_TRUE(port);
    const std::string api = "GET /api/state?token=" + std::string(token) + " HTTP/1.1\r\nHost: 127.0.0.1:"
        + std::to_string(*port) + "\r\nX-Slow: ";
    Trickle slow(*port, 4, { api });
    // Every trickling connection is being served before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto stopped = std::async(std::launch::async, [&] { patient.stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    slow.stop();
    stopped.wait();
}

TEST_F(ServerRefusalTest, AtMostEightEventStreams)
{
    auto stream = request("GET", std::string("/api/events?token=") + token);
    stream.headers["Connection"] = "keep-alive";
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < EventFeed::max_clients; ++i) {
        open.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(open.back()->send(raw_bytes(stream)));
        auto head = open.back()->read(false);
        ASSERT_EQ(head.status, 200) << "stream " << i + 1;
        EXPECT_EQ(head.headers["content-type"], "text/event-stream");
    }
    EXPECT_EQ(exchange(port_, stream).status, 503);
    // The API still answers beside eight open streams.
    EXPECT_EQ(exchange(port_, request("GET", std::string("/api/state?token=") + token)).status, 200);

    feed_.publish("{\"frame\":1}");
    open.front().reset();
    // The server notices the closed stream at its next write; the slot is free again soon after.
    for (int i = 0; i < 50 && feed_.clients() == EventFeed::max_clients; ++i) {
        feed_.publish("{\"frame\":" + std::to_string(i + 2) + "}");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(feed_.clients(), EventFeed::max_clients);
    RawConnection again(port_);
    again.send(raw_bytes(stream));
    EXPECT_EQ(again.read(false).status, 200);
}

TEST_F(ServerRefusalTest, ListensOnLoopbackOnly)
{
    // Another address of this machine, when it has one, reaches nothing.
    auto probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in outside {};
    outside.sin_family = AF_INET;
    outside.sin_port = htons(53);
    inet_pton(AF_INET, "192.0.2.1", &outside.sin_addr);
    sockaddr_in local {};
    socklen_t size = sizeof local;
    bool has_other = ::connect(probe, reinterpret_cast<sockaddr*>(&outside), sizeof outside) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &size) == 0
        && local.sin_addr.s_addr != htonl(INADDR_LOOPBACK) && local.sin_addr.s_addr != 0;
    ::close(probe);
    if (!has_other)
        GTEST_SKIP() << "this machine has no address but loopback";
    // Refused at once, or never answered: either way no connection within two seconds.
    auto fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    local.sin_port = htons(static_cast<std::uint16_t>(port_));
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd wait { fd, POLLOUT, 0 };
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::poll(&wait, 1, 2000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0
            && error == 0;
    }
    EXPECT_FALSE(connected);
    ::close(fd);
}

// What a browser meets besides refusals: nothing is compressed (a page of the log took a second of Brotli),
// and the page opened with its token leaves the cookie that a reload presents.
TEST_F(ServerRefusalTest, BrowsersAreAnsweredPlainlyAndThePageKeepsItsSession)
{
    auto r = request("GET", std::string("/api/state?token=") + token);
    r.headers["Accept-Encoding"] = "gzip, deflate, br";
    auto state = exchange(port_, r);
    EXPECT_EQ(state.status, 200);
    EXPECT_EQ(state.headers.count("content-encoding"), 0u);

    auto page = exchange(port_, request("GET", std::string("/?token=") + token));
    ASSERT_EQ(page.status, 200);
    const auto cookie = page.headers["set-cookie"];
    EXPECT_EQ(cookie, "pitstop_inspector_" + std::to_string(port_) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    auto reload = request("GET", "/");
    reload.headers["Cookie"] = cookie.substr(0, cookie.find(';'));
    EXPECT_EQ(exchange(port_, reload).status, 200);
    EXPECT_EQ(exchange(port_, request("GET", "/api/state")).status, 403);
}

}
}
