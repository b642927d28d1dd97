#include <pitstop/explore/SessionDigest.h>

#include <pitstop/simulation/Simulation.h>

#include <gtest/gtest.h>

#include <functional>

namespace pitstop {
namespace {

struct Played {
    std::string digest;
    std::string window; // what the log's and the trace's windows hold at the end
};

// A session of small windows: an early part that may differ, then a long part the same in every session,
// whose log lines name the session's own folder.
Played play(const std::function<void(Simulation&)>& early)
{
    Simulation sim(SimulationOptions { .memory_store = true });
    sim.log().set_capacity(20);
    sim.trace().set_limits({ .requests = 5, .events = 20 });
    SessionDigest digest(sim, sim.directory().string());
    digest.command("load StartUp");
    early(sim);
    auto& trace = sim.trace();
    for (int i = 1; i <= 200; ++i) {
        trace.set_clock(i, i * 0.1, i * 0.1);
        digest.command("wait 0.1");
        sim.log().info("cache write " + (sim.directory() / "promo" / "icon0.png").string());
        int id = trace.begin_request("MainMenu", AdSystem::Placement, { "admob" });
        trace.step(id, AdNetwork::AdMob, "ready?", "yes", "show", "interstitial");
        trace.event({ .kind = TraceKind::Sdk, .network = AdNetwork::AdMob, .request = id, .name = "opened" });
        trace.shown(id, AdNetwork::AdMob);
    }
    Played played { digest.hex(), "" };
    for (const auto& line : sim.log().lines())
        played.window += line.text.substr(line.text.find("promo")) + "\n";
    for (const auto& e : trace.events())
        played.window += e.name + "\n";
    for (const auto& r : trace.requests())
        played.window += r.label + (r.shown_by ? " shown" : " none") + "\n";
    return played;
}

// Two sessions that differ only long before what the windows still hold have different digests; two plays
// of the same session have the same, though each kept its files in a folder of its own.
TEST(SessionDigestTest, ADifferenceLongAgoStillCounts)
{
    const auto same = [](Simulation&) { };
    const auto reference = play(same);
    EXPECT_EQ(play(same).digest, reference.digest) << "the session's folder counts as DATA";

    struct Case {
        const char* what;
        std::function<void(Simulation&)> early;
    };
    const Case cases[] = {
        { "a log line", [](Simulation& sim) { sim.log().error("Download failed"); } },
        { "an SDK event", [](Simulation& sim) {
             sim.trace().event({ .kind = TraceKind::Sdk, .network = AdNetwork::Unity, .name = "failed to load" });
         } },
        { "a request's outcome", [](Simulation& sim) {
             int id = sim.trace().begin_request("MainMenu", AdSystem::Placement, { "admob" });
             sim.trace().nothing_shown(id, "nobody ready");
         } },
    };
    for (const auto& c : cases) {
        auto other = play(c.early);
        EXPECT_EQ(other.window, reference.window) << c.what << ": the windows hold only the same late part";
        EXPECT_NE(other.digest, reference.digest) << c.what;
    }
}

}
}
