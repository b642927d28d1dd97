#include <pitstop/ads/server/UnityAds.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/engine/ui/EngineTypes.h>
#include <pitstop/ads/server/AdsServerTypes.h>

#include <gtest/gtest.h>

namespace pitstop {

namespace {

// An engine with the simulated Unity Ads SDK and one initialised adapter.
struct UnityWorld {
    Device device;
    Registry registry;
    Services services;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SimAds> ads;
    UnityAds* unity = nullptr;

    UnityWorld()
    {
        register_engine_types(registry);
        register_ads_server_types(registry);
        ads = std::make_unique<SimAds>([this] { return engine ? engine->unscaled_time() : 0.0; });
        services.device = &device;
        services.unity = &ads->unity();
        engine = std::make_unique<Engine>(services, registry);
        ads->attach(*engine);
        unity = &engine->create_object("Unity").add_component<UnityAds>();
        unity->CallAwake();
        engine->frame();
    }
};

TEST(UnityAdsWaitForAd, RestoresTheTimeScaleItFoundWhenTheAdCloses)
{
    UnityWorld w;
    w.ads->sim_unity().settings.ready["video"] = true;
    w.ads->sim_unity().settings.show_time = 0.5;
    w.engine->frame();
    ASSERT_TRUE(w.unity->HaveUnityVideoAdd());

    w.engine->set_time_scale(0.5);
    w.unity->ShowVideoAd();
    w.unity->StartWaitForAd();
    EXPECT_EQ(w.engine->time_scale(), 0);
    const double game_time = w.engine->time();
    for (int i = 0; i < 20; ++i)
        w.engine->frame();
    EXPECT_EQ(w.engine->time_scale(), 0) << "the ad is still on screen";
    EXPECT_EQ(w.engine->time(), game_time);
    for (int i = 0; i < 20 && w.engine->time_scale() == 0; ++i)
        w.engine->frame();
    EXPECT_EQ(w.engine->time_scale(), 0.5);
}

TEST(UnityAdsWaitForAd, WithoutAnAdFreezesExactlyOneFrame)
{
    UnityWorld w;
    const double before = w.engine->time();
    w.unity->StartWaitForAd();
    EXPECT_EQ(w.engine->time_scale(), 0);
    w.engine->frame();
    EXPECT_EQ(w.engine->time(), before);
    EXPECT_EQ(w.engine->time_scale(), 1);
    w.engine->frame();
    EXPECT_GT(w.engine->time(), before);
}

}
}
