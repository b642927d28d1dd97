/*
 * Runs the Unity ad adapter on a simulated platform and checks how waiting for an ad freezes game
 * time. StartWaitForAd sets the time scale to 0 at once, and later engine frames bring back the
 * earlier scale when no ad is showing any more.
 */
#include <pitstop/ads/server/UnityAds.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/ads/server/AdsServerRegistration.h>

#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>

namespace pitstop {

namespace {

// An engine with the simulated Unity Ads SDK and one initialised adapter.
struct UnityWorld {
    SimPlatform platform;
    Registry registry;
    // A reference to the platform's pointer, not a copy, so it sees the engine even if that is set
    // after this member is bound. It needs platform to be declared before it.
    std::unique_ptr<Engine>& engine = platform.engine;
    SimAds* ads = &platform.ads;
    UnityAds* unity = nullptr;

    UnityWorld()
    {
        register_engine_components(registry);
        register_ads_server_components(registry);
        fixture_started(platform, platform.setup(registry));
        unity = &engine->create_object("Unity").add_component<UnityAds>();
        unity->CallAwake();
        EXPECT_TRUE(engine->frame());
    }
};

TEST(UnityAdsWaitForAd, RestoresTheTimeScaleItFoundWhenTheAdCloses)
{
    UnityWorld w;
    w.ads->sim_unity().settings.ready["video"] = true;
    w.ads->sim_unity().settings.show_time = 0.5;
    EXPECT_TRUE(w.engine->frame());
    ASSERT_TRUE(w.unity->HaveUnityVideoAdd());

    // Differs from the normal scale of 1, so a wait that simply reset the scale to 1 would fail
    // the last check.
    w.engine->set_time_scale(0.5);
    w.unity->ShowVideoAd();
    w.unity->StartWaitForAd();
    EXPECT_EQ(w.engine->time_scale(), 0);
    const double game_time = w.engine->time();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(w.engine->frame());
    EXPECT_EQ(w.engine->time_scale(), 0) << "the ad is still on screen";
    EXPECT_EQ(w.engine->time(), game_time);
    // Stops at the first frame that lifts the freeze. The limit makes a scale stuck at 0 fail the
    // check below instead of looping forever.
    for (int i = 0; i < 20 && w.engine->time_scale() == 0; ++i)
        EXPECT_TRUE(w.engine->frame());
    EXPECT_EQ(w.engine->time_scale(), 0.5);
}

TEST(UnityAdsWaitForAd, WithoutAnAdFreezesExactlyOneFrame)
{
    UnityWorld w;
    const double before = w.engine->time();
    w.unity->StartWaitForAd();
    EXPECT_EQ(w.engine->time_scale(), 0);
    EXPECT_TRUE(w.engine->frame());
    // The frame ran with scale 0, so time stood still, yet the scale is already back to 1 when it
    // ends.
    EXPECT_EQ(w.engine->time(), before);
    EXPECT_EQ(w.engine->time_scale(), 1);
    EXPECT_TRUE(w.engine->frame());
    EXPECT_GT(w.engine->time(), before);
}

}
}
