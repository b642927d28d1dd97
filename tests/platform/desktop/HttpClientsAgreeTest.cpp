// The simulated client and the real one against the same routes: every fault both can meet ends the same
// way, with the same text, so a scenario means the same on either. (A hang is the scenarios' own idea of a
// server that never answers: the simulated client waits for ever, the real one gives up at its stall
// time-out.)
#include <pitstop/platform/desktop/CurlHttp.h>
#include <pitstop/platform/sim/SimHttp.h>
#include <pitstop/simulation/LoopbackServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pitstop {
namespace {

// The result of one request in a form that can be compared between the two clients. At most one of
// the two flags is set.
struct Outcome {
    bool network_error = false;
    bool http_error = false;
    std::string error;
    std::string body;
};

Outcome outcome_of(const HttpRequest& r)
{
    // An unfinished request gets a text of its own; with an empty error it would look like a
    // success.
    if (!r.done())
        return { false, false, "(not done)", "" };
    const auto& answer = r.answer();
    auto outcome = r.outcome();
    // No answer at all is a network error; an answer whose outcome fails is an HTTP error. A 404
    // with body "gone" therefore gives false, true, the status line and "gone".
    return { !answer, answer && !outcome, outcome ? "" : outcome.error(), answer ? answer->body : "" };
}

// Both in seconds, and given alike to the two clients.
struct Limits {
    long stall;
    double deadline;
};

// Plays the routes over real sockets in real time. Results come back in the order of the routes,
// whichever transfer ends first.
std::vector<Outcome> on_real(const std::vector<SimRoute>& routes, Limits limits)
{
    LoopbackServer server;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(server.start());
    CurlHttp http(CurlHttpSettings { .connect_timeout = 2, .stall_timeout = limits.stall, .deadline = limits.deadline });
    std::vector<HttpRequestRef> requests;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        server.serve("/r" + std::to_string(i), routes[i]);
        requests.push_back(http.get(server.base_url() + "/r" + std::to_string(i)));
    }
    // A guard for the test itself, so that a transfer that never ends shows up as "(not done)"
    // instead of blocking the run.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (http.in_flight() > 0 && std::chrono::steady_clock::now() < give_up) {
        http.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<Outcome> out;
    for (const auto& r : requests)
        out.push_back(outcome_of(*r));
    return out;
}

std::vector<Outcome> on_sim(const std::vector<SimRoute>& routes, Limits limits)
{
    // The client reads this variable through the clock's reference capture, so it is declared
    // before the client and outlives it.
    double now = 0;
    SimHttp http;
    http.set_clock([&] { return now; });
    http.set_timeouts(double(limits.stall), limits.deadline);
    std::vector<HttpRequestRef> requests;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        http.serve("/r" + std::to_string(i), routes[i]);
        requests.push_back(http.get(http.base_url() + "/r" + std::to_string(i)));
    }
    while (http.in_flight() > 0 && now < 30) {
        // Time moves only here, so 30 simulated seconds take about 600 steps and no real waiting.
        // The step of 0.05 s is finer than the 0.1 s drip interval used below.
        now += 0.05;
        http.step();
    }
    std::vector<Outcome> out;
    for (const auto& r : requests)
        out.push_back(outcome_of(*r));
    return out;
}

// Routes, names and both result lists are matched by index, so there must be a name for each
// route.
void expect_same(const std::vector<SimRoute>& routes, const std::vector<const char*>& names, Limits limits)
{
    auto real = on_real(routes, limits);
    auto sim = on_sim(routes, limits);
    for (std::size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sim[i].error, real[i].error);
        EXPECT_EQ(sim[i].network_error, real[i].network_error);
        EXPECT_EQ(sim[i].http_error, real[i].http_error);
        if (!sim[i].network_error)
            EXPECT_EQ(sim[i].body, real[i].body);
    }
}

using Kind = SimRoute::Kind;

TEST(HttpClientsAgree, OnEveryFaultBothCanMeet)
{
    std::string body(300, 'b');
    // The limits decide how the timed routes end: the stalled one stops after 100 bytes and runs
    // into the 1 s stall limit, while the drip sends 3 bytes 0.1 s apart and finishes long before
    // either limit.
    expect_same(
        {
            SimRoute { .status = 404, .body = "gone" },
            SimRoute { .status = 503, .body = "" },
            SimRoute { .kind = Kind::Reset, .body = body, .cut = 100 },
            SimRoute { .kind = Kind::Reset, .body = body, .cut = 100, .chunked = true },
            SimRoute { .kind = Kind::Truncate, .body = body, .cut = 100 },
            SimRoute { .kind = Kind::Truncate, .body = body, .cut = 100, .chunked = true },
            SimRoute { .kind = Kind::Stall, .body = body, .cut = 100 },
            SimRoute { .kind = Kind::Drip, .body = "abc", .every = 0.1 },
        },
        { "404", "503", "reset", "reset chunked", "truncate", "truncate chunked", "stall", "drip in time" },
        Limits { .stall = 1, .deadline = 30 });
}

TEST(HttpClientsAgree, ATransferStillGoingAtItsDeadlineFails)
{
    // 40 bytes at 0.1 s each need about 4 s, past the deadline of 1.5 s. The gaps stay far below
    // the stall limit of 5 s, so only the deadline can end this transfer.
    expect_same({ SimRoute { .kind = Kind::Drip, .body = std::string(40, 'd'), .every = 0.1 } }, { "drip" },
        Limits { .stall = 5, .deadline = 1.5 });
    // expect_same() only shows that the clients agree with each other; this pins the wording of
    // the deadline message itself.
    EXPECT_EQ(transfer_deadline_error(1.5), "Transfer took longer than its deadline of 1.5 s");
}

}
}
