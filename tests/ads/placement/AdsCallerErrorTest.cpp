// A network call that raises an error inside the placement flow: the loading panel goes, the error is
// logged, and the flow goes on where the caught error leaves it.

#include "PlacementWorld.h"

#include <pitstop/ads/placement/AdsCallerGT.h>
#include <pitstop/ads/placement/AdsIds_GT.h>
#include <pitstop/ads/placement/InternetConnectivityCheck.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pitstop {
namespace {

// Only the two readiness checks throw. `initialize` and `show` do nothing, so the app can start
// with this double in place and the error first appears when the flow asks whether Unity has an
// ad.
class BrokenUnity : public UnityAdsSdk {
public:
    void initialize(std::string_view, bool) override {}
    bool is_ready() const override { throw std::runtime_error("unity down"); }
    bool is_ready(std::string_view) const override { throw std::runtime_error("unity down"); }
    void show(UnityShowOptions) override {}
    void show(std::string_view, UnityShowOptions) override {}
    bool is_showing() const override { return false; }
};

// Starts the app but leaves the panel inactive, so each test decides when the flow begins by
// activating `panel_object`.
struct Flow {
    testing::PlacementWorld w;
    BrokenUnity unity;
    AdsCallerGT* caller = nullptr;
    GameObject* panel_object = nullptr;

    explicit Flow(AdLocation location)
    {
        // The double has to be in `services` before `start_app`, the point up to which a service
        // may be swapped.
        w.services.unity = &unity;
        (void)w.prefs.set_int("AdsShow", 1);
        // The throwing network fills slot 0, so the walk fails there while `count` is still 0, and
        // a second slot remains that it could wrongly go on to.
        w.remote.set_int("AdPriority0", 2); // Unity Ads first
        w.remote.set_int("AdPriority1", 3);
        w.start_app();
        auto& e = *w.engine;
        e.create_object("Config").add_component<AdsIds_GT>();
        e.create_object("Probe").add_component<InternetConnectivityCheck>();
        auto& templ = e.new_object("LoadingPanel");
        e.make_template(templ, [](Engine& engine) { return &engine.new_object("LoadingPanel"); });
        panel_object = &e.create_object("Panel");
        // Inactive before the component is added, so `adLocation` and `AdLoadingPannel` are set by
        // the time activation starts it.
        panel_object->set_active(false);
        caller = &panel_object->add_component<AdsCallerGT>();
        caller->adLocation = location;
        caller->AdLoadingPannel = &templ;
    }

    void run() { w.seconds(0.5); }
};

TEST(AdsCallerErrors, AnErrorInTheWalkRemovesThePanelAndEndsTheWalk)
{
    Flow f(AdLocation::GameEnd);
    f.panel_object->set_active(true);
    ASSERT_NE(f.w.engine->find("LoadingPanel(Clone)"), nullptr);
    // Read after activation and before any frame runs, so preloads already made are not charged to
    // the walk.
    const auto preloads = f.w.ads.counter("applovin", "interstitial.preloads");
    f.run();

    // `count` compares whole lines: the walk logs the bare message, while the fixed order below
    // logs it with the exception's type in front.
    EXPECT_EQ(f.w.count("unity down", LogLevel::Error), 1);
    EXPECT_EQ(f.w.engine->find("LoadingPanel(Clone)"), nullptr);
    EXPECT_EQ(f.caller->count, 0) << "the walk must not go on to the next slot";
    EXPECT_EQ(f.w.ads.counter("applovin", "interstitial.preloads"), preloads);
    // The game-end step still completes after the walk.
    EXPECT_EQ(f.w.prefs.get_int("AdsShow"), 1);
    EXPECT_EQ(f.w.engine->globals<AdsIdsGlobals>().adsCount, 1);
}

TEST(AdsCallerErrors, AnErrorInAFixedOrderIsLoggedWithItsKind)
{
    Flow f(AdLocation::Pause);
    f.panel_object->set_active(true);
    f.run();
    EXPECT_EQ(f.w.count("std::runtime_error: unity down", LogLevel::Error), 1);
    EXPECT_EQ(f.w.engine->find("LoadingPanel(Clone)"), nullptr);
}

TEST(AdsCallerErrors, ShowGameEndAdLogsAndLeavesThePanel)
{
    Flow f(AdLocation::GameEnd);
    f.panel_object->set_active(true);
    // No frame runs after this call, so the checks see exactly what the call itself leaves: one
    // logged error, and the panel still up.
    f.caller->ShowGameEndAd();
    EXPECT_EQ(f.w.count("std::runtime_error: unity down", LogLevel::Error), 1);
    EXPECT_NE(f.w.engine->find("LoadingPanel(Clone)"), nullptr);
}

}
}
