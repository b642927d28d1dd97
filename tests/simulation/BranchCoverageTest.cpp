// The world's quirks named from the trace alone: a mid-walk change that altered a readiness, a show's
// callbacks twice or out of order, a later show of that network and format whose callbacks came as usual, and
// the odd pictures a picture's address was answered with.

#include <pitstop/simulation/BranchCoverage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pitstop {
namespace {

TraceEvent sdk(AdNetwork network, int request, std::string name, std::string format = "interstitial")
{
    return { .kind = TraceKind::Sdk, .network = network, .request = request, .name = std::move(name),
        .args = { { "format", std::move(format) } } };
}

TraceEvent mid_walk(AdNetwork network, int request, std::string was, std::string now)
{
    auto e = sdk(network, request, "mid-walk");
    e.args.insert(e.args.end(), { { "was", std::move(was) }, { "now", std::move(now) } });
    return e;
}

struct CoverageCase {
    const char* name;
    std::vector<TraceEvent> events;
    std::vector<std::string> reached; // the world's branches, in name order
};

class WorldBranches : public testing::TestWithParam<CoverageCase> {};

TEST_P(WorldBranches, AreNamedFromTheSdkEvents)
{
    BranchCoverage coverage;
    for (const auto& e : GetParam().events)
        coverage.on_event(e);
    std::vector<std::string> world;
    for (const auto& b : coverage.reached())
        if (b.starts_with("world "))
            world.push_back(b);
    EXPECT_EQ(world, GetParam().reached);
}

constexpr auto AppLovin = AdNetwork::AppLovin;
constexpr auto Unity = AdNetwork::Unity;
constexpr auto Chartboost = AdNetwork::Chartboost;

const CoverageCase kCases[] = {
    { "mid_walk_changes", { mid_walk(Unity, 3, "unready", "ready"), mid_walk(AppLovin, 4, "ready", "unready") },
        { "world mid-walk: applovin became unready during a walk", "world mid-walk: unity became ready during a walk" } },
    // Unity not yet answering: the setting changed, the readiness did not.
    { "mid_walk_without_effect", { mid_walk(Unity, 3, "unready", "unready") }, {} },
    { "usual_shows", { sdk(AppLovin, 1, "opened"), sdk(AppLovin, 1, "closed"), sdk(AppLovin, 2, "opened", "rewarded"),
                           sdk(AppLovin, 2, "reward", "rewarded"), sdk(AppLovin, 2, "closed", "rewarded"),
                           sdk(AppLovin, 5, "opened") },
        {} },
    { "applovin_closed_twice_then_usual",
        { sdk(AppLovin, 1, "opened"), sdk(AppLovin, 1, "closed"), sdk(AppLovin, 1, "closed"), sdk(AppLovin, 2, "opened"),
            sdk(AppLovin, 2, "closed"), sdk(AppLovin, 3, "opened") },
        { "world callbacks: applovin as usual after a quirk", "world callbacks: applovin closed twice" } },
    // The usual show still open (its close not come) is not judged yet.
    { "usual_show_not_yet_over",
        { sdk(AppLovin, 1, "opened"), sdk(AppLovin, 1, "closed"), sdk(AppLovin, 1, "closed"), sdk(AppLovin, 2, "opened"),
            sdk(AppLovin, 2, "closed") },
        { "world callbacks: applovin closed twice" } },
    // A quirk of the rewarded ad says nothing of the interstitial's callbacks.
    { "approval_after_the_close_then_an_interstitial",
        { sdk(AppLovin, 1, "opened", "rewarded"), sdk(AppLovin, 1, "closed", "rewarded"),
            sdk(AppLovin, 1, "reward", "rewarded"), sdk(AppLovin, 2, "opened"), sdk(AppLovin, 2, "closed"),
            sdk(AppLovin, 3, "opened") },
        { "world callbacks: applovin approved after the close" } },
    { "approval_after_the_close_then_in_order",
        { sdk(AppLovin, 1, "opened", "rewarded"), sdk(AppLovin, 1, "closed", "rewarded"),
            sdk(AppLovin, 1, "reward", "rewarded"), sdk(AppLovin, 2, "opened", "rewarded"),
            sdk(AppLovin, 2, "reward", "rewarded"), sdk(AppLovin, 2, "closed", "rewarded"), sdk(AppLovin, 3, "opened") },
        { "world callbacks: applovin approved after the close", "world callbacks: applovin as usual after a quirk" } },
    // A rewarded show whose approval a restart lost is not one whose callbacks came as usual.
    { "approval_lost", { sdk(AppLovin, 1, "opened", "rewarded"), sdk(AppLovin, 1, "closed", "rewarded"),
                           sdk(AppLovin, 1, "closed", "rewarded"), sdk(AppLovin, 2, "opened", "rewarded"),
                           sdk(AppLovin, 2, "closed", "rewarded"), sdk(AppLovin, 3, "opened") },
        { "world callbacks: applovin closed twice" } },
    { "unity_result_twice_then_usual",
        { sdk(Unity, 1, "opened", "video"), sdk(Unity, 1, "closed", "video"), sdk(Unity, 1, "closed", "video"),
            sdk(Unity, 2, "opened", "video"), sdk(Unity, 2, "closed", "video"), sdk(Unity, 4, "opened", "video") },
        { "world callbacks: unity as usual after a quirk", "world callbacks: unity result came twice" } },
    // A show a restart cut short (no close) is not a usual one.
    { "chartboost_closed_twice_then_cut",
        { sdk(Chartboost, 1, "opened"), sdk(Chartboost, 1, "closed"), sdk(Chartboost, 1, "closed"),
            sdk(Chartboost, 2, "opened"), sdk(Chartboost, 3, "opened") },
        { "world callbacks: chartboost closed twice" } },
    // An approval the world raised on its own belongs to no show.
    { "raised_approval", { sdk(AppLovin, 1, "opened", "rewarded"), sdk(AppLovin, 1, "reward", "rewarded"),
                             sdk(AppLovin, 1, "closed", "rewarded"), sdk(AppLovin, 0, "reward", "rewarded") },
        {} },
};

// A picture's address answered 200: the odd forms by the header the trace kept, and bytes with no header.
TEST(PictureBranches, AreNamedFromTheServedHeader)
{
    auto http = [](const char* url, std::vector<std::pair<std::string, std::string>> picture, const char* status = "200",
                    const char* bytes = "80") {
        TraceEvent e { .kind = TraceKind::Download, .name = "http",
            .args = { { "url", url }, { "status", status }, { "bytes", bytes } } };
        e.args.insert(e.args.end(), picture.begin(), picture.end());
        return e;
    };
    auto png = [](const char* width, const char* height, const char* bits, const char* colour, const char* interlaced) {
        return std::vector<std::pair<std::string, std::string>> { { "picture", "png" }, { "width", width },
            { "height", height }, { "bits", bits }, { "colour", colour }, { "interlaced", interlaced } };
    };
    const std::pair<TraceEvent, std::vector<std::string>> cases[] = {
        { http("http://h/promo/icon0.png", png("16", "16", "8", "rgba", "no")), {} },
        { http("http://h/promo/icon0.png", { { "picture", "jpeg" } }), { "picture: a JPEG served under a .png address" } },
        { http("http://h/promo/panel1.png?v=2", png("1", "1", "16", "grey", "yes")),
            { "picture: a 16-bit PNG served", "picture: a 1x1 PNG served", "picture: a greyscale PNG served",
                "picture: an interlaced PNG served" } },
        { http("http://h/promo/house_first.png", png("16", "16", "2", "palette", "no")), { "picture: a palette PNG served" } },
        { http("http://h/promo/house_first.png", png("10000", "10000", "8", "rgba", "no")),
            { "picture: a PNG beyond the decoder's limits served" } },
        { http("http://h/promo/icon2.png", {}), { "picture: a 200 answer that is no picture" } },
        // An empty answer, an error's page and a document are not what this names.
        { http("http://h/promo/icon2.png", {}, "200", "0"), {} },
        { http("http://h/promo/icon2.png", {}, "404"), {} },
        { http("http://h/promo/links.json", {}), {} },
    };
    for (const auto& [event, expected] : cases) {
        BranchCoverage coverage;
        coverage.on_event(event);
        std::vector<std::string> pictures;
        for (const auto& b : coverage.reached())
            if (b.starts_with("picture: "))
                pictures.push_back(b);
        EXPECT_EQ(pictures, expected) << event.args[0].second;
    }
}

INSTANTIATE_TEST_SUITE_P(Sdk, WorldBranches, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.name); });

}
}
