/*
 * Exercises the simulated HTTP client against a clock that the fixture moves by hand. A test
 * serves routes under the client's own base URL, calls get(), and then steps with frame(), which
 * is the only thing that completes a request. A finished request has an answer, an error or both:
 * answer() holds any HTTP response, while outcome() is also an error for a status such as 404.
 * Routes must be served before the request that is to use them.
 */
#include <pitstop/platform/sim/SimHttp.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// What a caller is told: empty for a response, and for a request still in flight.
std::string error_of(const HttpRequest& r)
{
    if (!r.done())
        return "";
    auto outcome = r.outcome();
    return outcome ? "" : outcome.error();
}

class SimHttpTest : public testing::Test {
protected:
    // The client reads time through this callback, so changing now moves its clock. It has to be
    // set before a test makes a request.
    void SetUp() override { http.set_clock([this] { return now; }); }
    // Steps like the engine: the clock moves, then the HTTP step runs.
    void frame(double seconds = 0.016667)
    {
        now += seconds;
        http.step();
    }
    double now = 0;
    SimHttp http;
    // Initialised from http, so it must stay declared after it.
    std::string base = http.base_url();
};

TEST_F(SimHttpTest, AnswersOnTheNextStepWithTheBody)
{
    http.serve("/ads.json", SimRoute { .body = "{}" });
    auto request = http.get(base + "/ads.json");
    EXPECT_FALSE(request->done());
    // No time passes, yet the request completes: a route without a delay needs a step, not a later
    // clock.
    frame(0);
    ASSERT_TRUE(request->done());
    ASSERT_TRUE(request->outcome());
    EXPECT_EQ(request->answer()->status, 200);
    EXPECT_EQ(request->answer()->text(), "{}");
}

TEST_F(SimHttpTest, FailuresCarryTheClientsTexts)
{
    http.serve("/500", SimRoute { .status = 500, .body = "oops" });
    http.serve("/down", SimRoute { .kind = SimRoute::Kind::Error, .error = "Connection timed out" });
    // Reset and Truncate are given the same ten characters cut at 4 and differ only in the error
    // the caller is told.
    http.serve("/reset", SimRoute { .kind = SimRoute::Kind::Reset, .body = "0123456789", .cut = 4 });
    http.serve("/short", SimRoute { .kind = SimRoute::Kind::Truncate, .body = "0123456789", .cut = 4 });
    struct Case {
        std::string url;
        // True where the server did respond, so an answer exists beside the error; false where the
        // transport failed and there is no answer.
        bool http_error;
        std::string error;
    } cases[] = {
        { base + "/nothing-here", true, "HTTP/1.1 404 Not Found" },
        { base + "/500", true, "HTTP/1.1 500 Internal Server Error" },
        { base + "/down", false, "Connection timed out" },
        { base + "/reset", false, "Failure when receiving data from the peer" },
        { base + "/short", false, "Transferred a partial file" },
        { "http://cdn.example.com/icon.png", false, "Could not resolve host: cdn.example.com" },
        { "https://user@example.org:8443/x", false, "Could not resolve host: example.org" },
        { "http://127.0.0.1:1/x", false, "Couldn't connect to server" },
        { base + "0/x", false, "Couldn't connect to server" }, // another port of the same host
        { "ftp://127.0.0.1/x", false, "Unsupported protocol" },
        { "", false, "URL using bad/illegal format or missing URL" },
    };
    for (const auto& c : cases) {
        auto request = http.get(c.url);
        frame();
        ASSERT_TRUE(request->done()) << c.url;
        // An HTTP error is an answer that the caller is told of as an error; anything else is the transport's.
        EXPECT_EQ(bool(request->answer()), c.http_error) << c.url;
        EXPECT_FALSE(request->outcome()) << c.url;
        EXPECT_EQ(error_of(*request), c.error) << c.url;
    }
}

TEST_F(SimHttpTest, AfterCountsUnscaledTimeFromTheRequest)
{
    // Moves the clock off zero. If the delay were counted from zero instead of from the request,
    // the 0.5 s would already be over at the first frame.
    frame(1.0);
    http.serve("/slow", SimRoute { .after = 0.5, .body = "late" });
    auto request = http.get(base + "/slow");
    // 29 steps of 1/60 s make about 0.483 s. The 30th reaches 0.5 s, and rounding in the sum must
    // not push the answer to the 31st.
    for (int i = 0; i < 29; ++i) {
        frame(1.0 / 60);
        ASSERT_FALSE(request->done()) << "frame " << i;
    }
    frame(1.0 / 60); // exactly 0.5 s later, summed from frame steps
    EXPECT_TRUE(request->done());
}

TEST_F(SimHttpTest, TheRouteInForceWhenRequestedAnswers)
{
    http.serve("/doc", SimRoute { .after = 1, .body = "old" });
    auto first = http.get(base + "/doc");
    // Replacing the route must not touch the first request, which keeps both its 1 s delay and its
    // old body.
    http.serve("/doc", SimRoute { .body = "new" });
    auto second = http.get(base + "/doc");
    frame(0.1);
    EXPECT_FALSE(first->done());
    ASSERT_TRUE(second->done());
    EXPECT_EQ(second->answer()->text(), "new");
    frame(1);
    ASSERT_TRUE(first->done());
    EXPECT_EQ(first->answer()->text(), "old");
}

TEST_F(SimHttpTest, QueryCountsUnderItsPath)
{
    http.serve("/links", SimRoute { .body = "x" });
    auto a = http.get(base + "/links?v=1");
    auto b = http.get(base + "/links#top");
    // A URL without a path counts as a request for /, which has no route and so answers 404.
    auto c = http.get(base);
    http.get("http://elsewhere.test/links");
    frame();
    ASSERT_TRUE(a->done() && b->done() && c->done());
    EXPECT_EQ(a->answer()->text(), "x");
    EXPECT_EQ(b->answer()->text(), "x");
    ASSERT_TRUE(c->answer());
    EXPECT_EQ(c->answer()->status, 404);
    // Query and fragment are both stripped, which makes two; the same path on another host is not
    // counted here.
    EXPECT_EQ(http.requests("/links"), 2);
    EXPECT_EQ(http.requests("/"), 1);
    EXPECT_EQ(http.requests("/links?v=1"), 0);
}

// The real client's limits: a stalled transfer times out, a dripping one fails at its deadline; the
// scenario's own timings (an answer after N seconds, a hang) stand as written.
TEST_F(SimHttpTest, StalledAndDrippingTransfersFailAsTheRealClientFails)
{
    // The first limit is for a transfer that stops moving, the second for the whole transfer, both
    // in seconds. The stalled route goes quiet at 2 s and fails at 2 + 15 = 17. The drip would
    // need about 100 s for 200 characters at 0.5 s each and is ended at 60, while three characters
    // are through at 1 s. The late answer comes at 20 s although that is longer than 15.
    http.set_timeouts(15, 60);
    http.serve("/hang", SimRoute { .kind = SimRoute::Kind::Hang });
    http.serve("/stall", SimRoute { .kind = SimRoute::Kind::Stall, .after = 2, .body = "abc", .cut = 1 });
    http.serve("/late", SimRoute { .after = 20, .body = "too late" });
    http.serve("/drip", SimRoute { .kind = SimRoute::Kind::Drip, .body = std::string(200, 'd'), .every = 0.5 });
    http.serve("/trickle", SimRoute { .kind = SimRoute::Kind::Drip, .body = "abc", .every = 0.5 });
    struct Case {
        std::string path;
        double ends; // seconds after the request
        std::string error;
    } cases[] = {
        { "/hang", -1, "" },
        { "/stall", 17, "Timeout was reached" },
        { "/late", 20, "" },
        { "/drip", 60, "Transfer took longer than its deadline of 60 s" },
        { "/trickle", 1, "" },
    };
    std::vector<HttpRequestRef> requests;
    for (const auto& c : cases)
        requests.push_back(http.get(base + c.path));
    double start = now;
    // Stays at -1 for a request that never ends, the same value the hang case expects, so one
    // comparison serves all cases.
    std::vector<double> ended(requests.size(), -1);
    // Runs past the 60 s deadline, so that failure falls inside the loop.
    while (now - start < 70) {
        frame(0.25);
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (requests[i]->done() && ended[i] < 0)
                ended[i] = now - start;
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        // Ends are seen only at steps of 0.25 s, so a time may be noted up to one step late.
        EXPECT_NEAR(ended[i], cases[i].ends, 0.26);
        EXPECT_EQ(error_of(*requests[i]), cases[i].error);
        // Being done without an answer marks a transport failure, which must occur exactly in the
        // cases that name an error.
        EXPECT_EQ(requests[i]->done() && !requests[i]->answer(), !cases[i].error.empty());
    }
    EXPECT_FALSE(requests[0]->done());
    ASSERT_TRUE(requests[2]->outcome() && requests[4]->outcome());
    EXPECT_EQ(requests[2]->answer()->text(), "too late");
    EXPECT_EQ(requests[4]->answer()->text(), "abc");
    EXPECT_EQ(http.in_flight(), 1u);
}

TEST_F(SimHttpTest, CancelDropsWhatIsInFlight)
{
    http.serve("/hang", SimRoute { .kind = SimRoute::Kind::Hang });
    auto hang = http.get(base + "/hang");
    frame(1);
    EXPECT_EQ(http.in_flight(), 1u);
    // A cancelled request is dropped without being completed, so its holder never sees done(),
    // even 100 s later.
    http.cancel_all();
    EXPECT_EQ(http.in_flight(), 0u);
    frame(100);
    EXPECT_FALSE(hang->done());
}

}
}
