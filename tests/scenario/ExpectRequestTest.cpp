// `expect request` against a trace filled by hand: the latest request of a label since the last mark, what
// showed it, and which networks it asked.

#include <pitstop/scenario/ScenarioSession.h>

#include <gtest/gtest.h>

namespace pitstop {
namespace {

// Used for lines that are executed and for lines that are only parsed; either way the whole
// message is compared, not a part of it.
struct RequestCase {
    const char* line;
    const char* error; // nullptr: holds
};

// Holds four requests in a fixed order. Their numbers count from 1 in the order they were begun,
// which is why the messages below speak of request 2 for the later MainMenu, 3 for ShowVideoAd and
// 4 for ShowBannerAd. A request added in between would change these texts.
class ExpectRequest : public testing::Test {
protected:
    void SetUp() override
    {
        auto& trace = sim.trace();
        // An older MainMenu request that Chartboost showed, then the latest one that found nobody ready.
        int first = trace.begin_request("MainMenu", AdSystem::Placement, { "chartboost" });
        // The two MainMenu requests end differently on purpose: a lookup that took the older one
        // would let `shown chartboost` hold and `none` fail, the reverse of what the cases expect.
        trace.step(first, AdNetwork::Chartboost, "cached?", "yes", "show");
        trace.shown(first, AdNetwork::Chartboost);
        int latest = trace.begin_request("MainMenu", AdSystem::Placement, { "chartboost", "admob", "unity" });
        trace.step(latest, AdNetwork::Chartboost, "cached?", "no", "cache");
        trace.step(latest, AdNetwork::AdMob, "loaded?", "no", "load");
        trace.step(latest, AdNetwork::AdMob, "loaded?", "no", "skip"); // the same network again counts once
        trace.step(latest, AdNetwork::Unity, "ready?", "no", "skip");
        trace.nothing_shown(latest, "nobody ready");
        int video = trace.begin_request("ShowVideoAd", AdSystem::Server, { "unity" });
        trace.step(video, AdNetwork::Unity, "ready?", "yes", "show");
        trace.shown(video, AdNetwork::Unity);
        // The request lists admob but has no step, and the message says "asked nobody": being
        // asked is judged by the steps, not by the list given at the start.
        trace.begin_request("ShowBannerAd", AdSystem::Server, { "admob" }); // still under way
    }

    // The session is built on sim, so sim has to be declared before it; it is then also destroyed
    // after it.
    Simulation sim;
    ScenarioSession session { sim };
};

TEST_F(ExpectRequest, LatestRequestOfTheLabel)
{
    // A failure states the expectation, then the request found: its steps in order as network,
    // question, answer and action, then its outcome. The case `asked chartboost unity` fails
    // because admob was asked too, so naming some of the networks is not enough. ShowBannerAd
    // fails `none` although nobody has shown it, because an unfinished request does not count as
    // having shown nothing.
    const RequestCase cases[] = {
        { "expect request MainMenu none", nullptr },
        { "expect request MainMenu asked chartboost admob unity", nullptr },
        { "expect request ShowVideoAd shown unity", nullptr },
        { "expect request ShowVideoAd asked unity", nullptr },
        { "expect request MainMenu shown chartboost",
            "expected the latest request \"MainMenu\" to be shown by chartboost; found request 2 (placement): "
            "chartboost cached? no -> cache, admob loaded? no -> load, admob loaded? no -> skip, unity ready? no -> "
            "skip; nothing shown (nobody ready)" },
        { "expect request MainMenu asked chartboost unity",
            "expected the latest request \"MainMenu\" to ask chartboost, unity; found request 2 (placement): "
            "chartboost cached? no -> cache, admob loaded? no -> load, admob loaded? no -> skip, unity ready? no -> "
            "skip; nothing shown (nobody ready)" },
        { "expect request ShowVideoAd none",
            "expected the latest request \"ShowVideoAd\" to show nothing; found request 3 (server): unity ready? yes "
            "-> show; shown by unity" },
        { "expect request ShowBannerAd none",
            "expected the latest request \"ShowBannerAd\" to show nothing; found request 4 (server) asked nobody; "
            "still under way" },
        { "expect request Pause none",
            "expected the latest request \"Pause\" to show nothing; there is no request of that label since the last "
            "mark; requests made: MainMenu, ShowVideoAd, ShowBannerAd" },
    };
    for (const auto& c : cases) {
        auto result = session.execute(c.line);
        if (!c.error) {
            EXPECT_TRUE(result) << c.line << ": " << result.error();
        } else {
            // An ASSERT leaves the test at once, so error() is not read from a result that
            // succeeded.
            ASSERT_FALSE(result) << c.line;
            EXPECT_EQ(result.error(), c.error) << c.line;
        }
    }
}

TEST_F(ExpectRequest, MarkHidesEarlierRequests)
{
    // All four requests lie before the mark, so the message ends in "no request at all", where the
    // Pause case could still list labels. A label without a request fails `none` instead of
    // meeting it by default.
    ASSERT_TRUE(session.execute("mark"));
    auto none = session.execute("expect request MainMenu none");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "expected the latest request \"MainMenu\" to show nothing; there is no request of that "
                            "label since the last mark; no request at all");
    // The session was created before this request and sees it without any further command, since
    // it reads the same trace.
    int id = sim.trace().begin_request("MainMenu", AdSystem::Placement, { "unity" });
    sim.trace().step(id, AdNetwork::Unity, "ready?", "yes", "show");
    sim.trace().shown(id, AdNetwork::Unity);
    EXPECT_TRUE(session.execute("expect request MainMenu shown unity"));
}

// These lines go through the parser alone, with no simulation behind them. `asked` needs at least
// one network after it, and `none` takes no further word.
TEST(ExpectRequestParser, Shapes)
{
    const RequestCase cases[] = {
        { "expect request MainMenu shown playgames",
            "the network must be admob|unity|applovin|chartboost, got \"playgames\"" },
        { "expect request MainMenu shown games", "the network must be admob|unity|applovin|chartboost, got \"games\"" },
        { "expect request MainMenu asked", "expected: expect request LABEL shown NETWORK, expect request LABEL none, "
                                           "or expect request LABEL asked NETWORK..." },
        { "expect request MainMenu none extra", "expected: expect request LABEL shown NETWORK, expect request LABEL "
                                                "none, or expect request LABEL asked NETWORK..." },
    };
    for (const auto& c : cases) {
        auto parsed = parse_scenario_line(c.line);
        ASSERT_FALSE(parsed) << c.line;
        // A single parsed line has no file name or line number to put in front, unlike the errors
        // of a whole scenario file.
        EXPECT_EQ(parsed.error(), c.error) << c.line;
    }
}

}
}
