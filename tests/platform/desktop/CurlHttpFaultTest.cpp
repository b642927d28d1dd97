// CurlHttp against a real server on the loopback interface, with the transport faults it must survive.
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/simulation/LoopbackServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pitstop {
namespace {

using Clock = std::chrono::steady_clock;

// Each test gets its own server and client. The server is declared before the client, so the
// client is destroyed first, while the server it may still have transfers with exists. The limits
// are small so that faults show quickly: 2 s to connect, 1 s without progress, 1000 bytes of body.
class CurlHttpFault : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Steps until the request is done, checking that no single step holds up a frame.
    void run(const HttpRequestRef& request, double limit_seconds = 10)
    {
        // This bound only ends the wait for a request that never completes. It must stay well
        // above the client's own limits of 2 s and 1 s, or a slow but correct time-out would be
        // reported as a hang.
        auto deadline = Clock::now() + std::chrono::duration<double>(limit_seconds);
        while (!request->done() && Clock::now() < deadline) {
            auto before = Clock::now();
            http.step();
            auto took = Clock::now() - before;
            // A failed ASSERT leaves only this helper, which is why it returns void; the calling
            // test carries on with its next line.
            ASSERT_LT(took, std::chrono::milliseconds(50)) << "one step blocked the frame";
            std::this_thread::yield();
        }
        ASSERT_TRUE(request->done()) << request->url << " did not complete";
    }

    std::string url(std::string_view path) { return server.base_url() + std::string(path); }

    LoopbackServer server;
    CurlHttp http { CurlHttpSettings { .connect_timeout = 2, .stall_timeout = 1, .max_body = 1000 } };
};

TEST_F(CurlHttpFault, AnswersAndHttpErrors)
{
    // The length of 7 is given because the text holds a zero byte: built from the literal alone,
    // the string would end after the first 4 bytes and the test would no longer cover binary
    // bodies.
    std::string bytes("\x89PNG\0\r\n", 7);
    server.serve("/ok", SimRoute { .body = bytes });
    server.serve("/boom", SimRoute { .status = 500, .body = "server says no" });
    auto ok = http.get(url("/ok?x=1"));
    auto missing = http.get(url("/missing"));
    auto boom = http.get(url("/boom"));
    run(ok);
    run(missing);
    run(boom);

    ASSERT_TRUE(ok->outcome()) << ok->outcome().error();
    EXPECT_EQ(ok->answer()->status, 200);
    EXPECT_EQ(ok->answer()->body, bytes);
    // The request was for "/ok?x=1" and is counted under "/ok", so the query takes no part in
    // choosing the route.
    EXPECT_EQ(server.requests("/ok"), 1);

    // answer() holds whatever the server replied, error statuses included, while outcome() also
    // fails for a status such as 404 and then carries the status line as its error. A caller that
    // must tell a dead network from a refusal has to look at answer().
    ASSERT_TRUE(missing->answer()) << "the server answered: no transport failure";
    EXPECT_EQ(missing->outcome().error(), "HTTP/1.1 404 Not Found");

    ASSERT_TRUE(boom->answer());
    EXPECT_EQ(boom->answer()->status, 500);
    EXPECT_EQ(boom->outcome().error(), "HTTP/1.1 500 Internal Server Error");
    // The body of an error reply is kept and can still be read through answer().
    EXPECT_EQ(boom->answer()->text(), "server says no");
}

TEST_F(CurlHttpFault, TransportFailuresAreNetworkErrors)
{
    // A port that was just free: nothing listens there.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero here, which makes bind() pick a free one; getsockname() then reads back
    // which. The socket never listens and is closed before use, so a connection to that port is
    // refused.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

    std::string body(200, 'b');
    server.serve("/closed", SimRoute { .kind = SimRoute::Kind::Error });
    // With 200 bytes of body and a cut of 50, these faults strike after part of the body has
    // arrived, so the client must discard bytes it already holds.
    server.serve("/reset", SimRoute { .kind = SimRoute::Kind::Reset, .body = body, .cut = 50 });
    server.serve("/short", SimRoute { .kind = SimRoute::Kind::Truncate, .body = body, .cut = 50 });
    server.serve("/short-chunked", SimRoute { .kind = SimRoute::Kind::Truncate, .body = body, .cut = 50, .chunked = true });
    server.serve("/stall", SimRoute { .kind = SimRoute::Kind::Stall, .body = body, .cut = 50 });
    server.serve("/silent", SimRoute { .kind = SimRoute::Kind::Hang });
    // One byte over the client's max_body of 1000.
    server.serve("/huge", SimRoute { .body = std::string(1001, 'h') });

    // The texts are compared word for word. Apart from the body limit, which names max_body, they
    // are libcurl's own descriptions of its result codes, so a libcurl that words them differently
    // fails here without any change in behaviour.
    struct Case {
        std::string url;
        std::string error;
    } cases[] = {
        { refused, "Couldn't connect to server" },
        { url("/closed"), "Server returned nothing (no headers, no data)" },
        { url("/reset"), "Failure when receiving data from the peer" },
        { url("/short"), "Transferred a partial file" },
        { url("/short-chunked"), "Transferred a partial file" },
        { url("/stall"), "Timeout was reached" },
        { url("/silent"), "Timeout was reached" },
        { url("/huge"), "Response body exceeds 1000 bytes" },
        { "ftp://127.0.0.1/x", "Unsupported protocol" },
        { "file:///etc/passwd", "Unsupported protocol" },
    };
    std::vector<HttpRequestRef> requests;
    for (const auto& c : cases)
        requests.push_back(http.get(c.url)); // all in flight at once
    // The requests progress together, so a later one may already be done when its turn comes;
    // run() then returns without a step.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        run(requests[i]);
        // A transport failure: no answer, so neither a status nor a body.
        ASSERT_FALSE(requests[i]->answer()) << cases[i].url;
        EXPECT_EQ(requests[i]->answer().error(), cases[i].error) << cases[i].url;
    }
    // Failed transfers must leave the client's count as well, or a loop that waits for in_flight()
    // to reach zero would never end.
    EXPECT_EQ(http.in_flight(), 0u);
}

TEST_F(CurlHttpFault, BodyOverTheLimitWithoutALengthFails)
{
    // Chunked bodies announce no length, so the limit must hold while the bytes arrive.
    server.serve("/chunked", SimRoute { .body = std::string(5000, 'c'), .chunked = true });
    // Exactly 1000 bytes must pass: the limit is the largest body allowed, not the first one
    // refused.
    server.serve("/fits", SimRoute { .body = std::string(1000, 'c'), .chunked = true });
    auto over = http.get(url("/chunked"));
    auto fits = http.get(url("/fits"));
    run(over);
    run(fits);
    ASSERT_FALSE(over->answer());
    EXPECT_EQ(over->answer().error(), "Response body exceeds 1000 bytes");
    ASSERT_TRUE(fits->outcome());
    EXPECT_EQ(fits->outcome()->body.size(), 1000u);
}

TEST_F(CurlHttpFault, DelayedAnswerArrivesAndCancelDropsTransfers)
{
    server.serve("/later", SimRoute { .after = 0.2, .body = "late" });
    server.serve("/hang", SimRoute { .kind = SimRoute::Kind::Hang });
    auto later = http.get(url("/later"));
    auto hang = http.get(url("/hang"));
    run(later);
    ASSERT_TRUE(later->outcome());
    EXPECT_EQ(later->outcome()->text(), "late");
    // The other answer came after about 0.2 s, well inside the 1 s stall limit, so the hanging
    // request is still pending and there is something to cancel.
    EXPECT_FALSE(hang->done());
    http.cancel_all();
    EXPECT_EQ(http.in_flight(), 0u);
    // Cancelling drops the transfer without completing its request: done() stays false, so code
    // that waits on it must stop waiting by itself.
    EXPECT_FALSE(hang->done());
}

}
}
