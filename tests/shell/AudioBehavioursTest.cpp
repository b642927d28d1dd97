/*
 * Runs the turning and sound components on a simulated platform, frame by frame, and checks
 * angles, play counts and clips. AudioWorld registers the components and starts the engine; each
 * test then adds its objects and advances time in fixed steps. Playing is judged by what the
 * AudioSource records about itself.
 */
#include <pitstop/engine/ui/AudioSource.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/shell/PlayAudio.h>
#include <pitstop/shell/Rotator.h>
#include <pitstop/shell/SoundManager.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/shell/ShellRegistration.h>

#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace pitstop;


namespace {

struct AudioWorld {
    SimPlatform platform;
    Registry registry;
    // Refers to the platform's pointer itself, not to the engine, so it can be bound here before
    // the constructor has started one.
    std::unique_ptr<Engine>& engine = platform.engine;

    AudioWorld()
    {
        register_engine_components(registry);
        register_audio_components(registry);
        auto setup = platform.setup(registry);
        setup.frame_step = 0.5;
        fixture_started(platform, setup);
        // Any scene name loads as an empty scene, so the tests can choose names freely without
        // scene files.
        engine->set_scene_builder([](Engine&, const std::string&) -> Result<void> { return {}; });
    }

    void seconds(double s)
    {
        // Adding 0.5 rounds to the nearest whole frame before the cast cuts off the fraction: 9.5
        // seconds give 19 frames.
        for (int i = 0; i < static_cast<int>(s / 0.5 + 0.5); ++i)
            EXPECT_TRUE(engine->frame());
    }
};

AudioClipRef clip(std::string name) { return std::make_shared<AudioClip>(AudioClip { std::move(name), 30 }); }

}

TEST(Rotator, TurnsTenDegreesPerFrameOutsideTheMainMenuOnly)
{
    struct Case {
        const char* scene;
        float after_four_frames;
    };
    // "mainmenu" still turns, so the scene name is compared with its case.
    for (auto c : { Case { "MainMenu", 0 }, Case { "Garage", 40 }, Case { "mainmenu", 40 } }) {
        SCOPED_TRACE(c.scene);
        AudioWorld w;
        EXPECT_TRUE(w.engine->load_scene_now(c.scene));
        auto& o = w.engine->create_object("Wheel");
        o.add_component<Rotator>();
        EXPECT_TRUE(w.engine->frame()); // starts, and turns in the same frame
        w.engine->set_frame_step(2.0); // a slow frame turns it no further
        // With the first frame this makes four, so 4 * 10 = 40 degrees. A turn scaled by time
        // would add 40 in each of these longer frames instead of 10.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(w.engine->frame());
        EXPECT_FLOAT_EQ(o.rotation.x, c.after_four_frames);
        EXPECT_FLOAT_EQ(o.rotation.y, 0);
        EXPECT_FLOAT_EQ(o.rotation.z, 0);
    }
}

TEST(PlayAudio, FirstClipTenSecondsAfterStartThenEveryTenCuttingOffTheLast)
{
    AudioWorld w;
    // The object is placed only after its source and clips are set, so the player starts with
    // everything in place.
    auto& o = w.engine->new_object("Radio");
    auto& source = o.add_component<AudioSource>();
    auto& player = o.add_component<PlayAudio>();
    player.audioSources = { clip("a"), clip("b"), clip("c") };
    w.engine->place(o);

    // The checks fall half a second off the ten-second marks: none at 9.5, one at 10.5, two at
    // 20.5 and five at 50.5. Five plays from three clips show that the cycle does not end with the
    // list.
    w.seconds(9.5);
    EXPECT_EQ(source.plays, 0);
    w.seconds(1);
    EXPECT_EQ(source.plays, 1);
    EXPECT_TRUE(source.is_playing());
    EXPECT_EQ(source.clip, source.last_played); // the clip becomes the source's own
    w.seconds(10);
    EXPECT_EQ(source.plays, 2);
    w.seconds(30);
    EXPECT_EQ(source.plays, 5);
}

TEST(PlayAudio, NoClipsOrNoSourceEndsTheCycleQuietly)
{
    AudioWorld w;
    auto& silent = w.engine->new_object("Silent");
    auto& source = silent.add_component<AudioSource>();
    silent.add_component<PlayAudio>();
    w.engine->place(silent);
    auto& bare = w.engine->create_object("Bare");
    bare.add_component<PlayAudio>().audioSources = { clip("a") };

    // Long enough for four plays if the cycle ran. One object has a source but no clips, the other
    // a clip but no source.
    w.seconds(40);
    EXPECT_EQ(source.plays, 0);
    for (const auto& line : w.engine->log().lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(SoundManager, QuickClicksOverlapAndLeaveTheSourcesClipAlone)
{
    AudioWorld w;
    auto& o = w.engine->create_object("Sounds");
    auto& source = o.add_component<AudioSource>();
    source.clip = clip("music");
    source.play();
    auto& sounds = o.add_component<SoundManager>();
    sounds.btnSoundSource = &source;
    sounds.btnSoundClip = clip("click");
    sounds.btnSoundClip2 = clip("go");

    sounds.btnClickSound();
    sounds.btnClickSound();
    // The music started above counts as the first play, and the two clicks make three. Unlike
    // PlayAudio, the clicks leave the source's own clip in place.
    EXPECT_EQ(source.plays, 3);
    EXPECT_EQ(source.last_played->name, "click");
    EXPECT_EQ(source.clip->name, "music");
    EXPECT_TRUE(source.is_playing());

    sounds.btnGOSound();
    EXPECT_EQ(source.last_played->name, "go");
    EXPECT_FLOAT_EQ(source.last_volume_scale, 1.0f);
}
