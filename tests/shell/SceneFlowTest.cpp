/*
 * Drives the shell's menu, panel, pause and layout code on a simulated platform. ShellWorld starts
 * an engine with quarter-second frames and a games service that keeps the reported scores, so a
 * test can add components, run a stretch of time and read back preferences, scores, panels or the
 * log.
 */
#include <pitstop/engine/ui/Collider2D.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/ads/GameServices.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/shell/AppController_GT.h>
#include <pitstop/shell/GamePlayTest_GT.h>
#include <pitstop/shell/PauseMenu.h>
#include <pitstop/shell/TempMainMenuScript.h>
#include <pitstop/engine/ui/EngineTypes.h>
#include <pitstop/shell/ShellTypes.h>

#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>


using namespace pitstop;

namespace {

class RecordingGames : public GameServices {
public:
    std::vector<std::int64_t> scores;
    bool signed_in() const override { return true; }
    // Calls done before returning and always with success, so the caller sees the report finished
    // within the same call. The scores stay in the order they were reported.
    void report_score(std::string_view, std::int64_t score, std::function<void(bool)> done) override
    {
        scores.push_back(score);
        done(true);
    }
};

// The device, prefs and engine members are references into platform, so platform must be declared
// before them.
struct ShellWorld {
    SimPlatform platform;
    Device& device = platform.device;
    Registry registry;
    MemoryPrefStore& prefs = platform.prefs;
    RecordingGames games;
    std::unique_ptr<Engine>& engine = platform.engine;
    ShellWorld()
    {
        register_engine_types(registry);
        register_scene_flow_types(registry);
        auto setup = platform.setup(registry);
        // The recording service has to be in the setup before the engine is started with it.
        setup.services.games = &games;
        setup.frame_step = 0.25;
        fixture_started(platform, setup);
    }
    void run_seconds(double s)
    {
        // The cast drops a part frame, but whole seconds divide evenly: 13 seconds are 52 frames.
        for (int i = 0; i < static_cast<int>(s / 0.25); ++i)
            engine->frame();
    }
};

}

TEST(TempMainMenuScript, ReportsStoredScoreThenCountsEveryFourSecondsAfterFive)
{
    ShellWorld w;
    auto& o = w.engine->create_object("Menu");
    auto& script = o.add_component<TempMainMenuScript>();
    w.engine->frame(); // it starts here; its 13 seconds count from now
    // The score starts at 10 and gains one at 5, 9 and 13 seconds, 5 + 4 + 4, which ends at 13 on
    // the last of these frames.
    w.run_seconds(13);
    EXPECT_EQ(w.games.scores, std::vector<std::int64_t>({ 10 })); // a fresh install reports 10
    EXPECT_EQ(w.prefs.get_int("Score"), 13);                     // updates at 5, 9 and 13 s
    EXPECT_EQ(script.score, 13);

    // Without the removal the first script would keep counting next to the new one. The report is
    // expected within the first second, well before the new script's first update at five.
    w.engine->remove(o);
    auto& again = w.engine->create_object("Menu");
    again.add_component<TempMainMenuScript>();
    w.run_seconds(1);
    EXPECT_EQ(w.games.scores.back(), 13); // the next start reports what was stored
}

TEST(GamePlayTest_GT, SuccessThenBackLeavesOnlyTheGameShown)
{
    ShellWorld w;
    auto& screen = w.engine->create_object("Screen");
    auto& test = screen.add_component<GamePlayTest_GT>();
    auto& pause = w.engine->create_object("Pause", &screen);
    auto& over = w.engine->create_object("Over", &screen);
    auto& success = w.engine->create_object("Success", &screen);
    auto& game = w.engine->create_object("Game", &screen);
    // Start as in play, with only the game showing, so that each change below comes from a button.
    for (auto* p : { &pause, &over, &success })
        p->set_active(false);
    test.pasuePannel = &pause;
    test.gameOverPannel = &over;
    test.gameSuccessPannel = &success;
    test.gameOn = &game;

    test.btnGameSuccess();
    EXPECT_TRUE(success.active_self());
    EXPECT_FALSE(game.active_self());
    // Going back must undo both effects of the success button: the panel is hidden again and the
    // game is shown again.
    test.btnBack();
    EXPECT_FALSE(pause.active_self());
    EXPECT_FALSE(over.active_self());
    EXPECT_FALSE(success.active_self());
    EXPECT_TRUE(game.active_self());
}

TEST(PauseMenu, ResumeLetsGameTimeRunAgainAtTheNormalPace)
{
    ShellWorld w;
    register_audio_types(w.registry); // the pause menu is registered there
    auto& pause = w.engine->create_object("Pause");
    pause.add_component<PauseMenu>();
    w.engine->frame();
    // With the scale at zero, frames no longer advance game time, which is the state Resume has to
    // end.
    w.engine->set_time_scale(0);
    // Called by name, as the scene's Resume button calls it.
    const auto* type = w.registry.find("PauseMenu");
    ASSERT_NE(type, nullptr);
    const auto* resume = type->operation("Resume");
    ASSERT_NE(resume, nullptr);
    resume->call(*pause.get_component("PauseMenu"), {});
    EXPECT_EQ(w.engine->time_scale(), 1);
    // Measures the clock as well as the scale: four frames of 0.25 seconds at scale 1 must add
    // exactly one second.
    const double before = w.engine->time();
    w.run_seconds(1);
    EXPECT_DOUBLE_EQ(w.engine->time() - before, 1);
}

TEST(AppController_GT, ConvertsBetweenReferenceLayoutAndScreenPixels)
{
    ShellWorld w;
    w.device.screen_width = 1920;
    w.device.screen_height = 1080;
    // The numbers imply a reference layout of 1280 by 720: 640 * 1920 / 1280 = 960 across and 360
    // * 1080 / 720 = 540 down. The R functions are the inverse of the M functions.
    EXPECT_FLOAT_EQ(AppController_GT::getMWidth(*w.engine, 640), 960);
    EXPECT_FLOAT_EQ(AppController_GT::getRWidth(*w.engine, 960), 640);
    EXPECT_FLOAT_EQ(AppController_GT::getMHeight(*w.engine, 360), 540);
    EXPECT_FLOAT_EQ(AppController_GT::getRHeight(*w.engine, 540), 360);
}

TEST(AppController_GT, CollidersOffSkipsObjectsWithoutACollider)
{
    ShellWorld w;
    auto& with = w.engine->create_object("With");
    auto& collider = with.add_component<Collider2D>();
    auto& without = w.engine->create_object("Without");
    // The object without a collider comes first, so a loop that stopped there would leave the
    // other collider enabled.
    std::vector<ObjectRef> objects { &without, &with };
    AppController_GT::CollidersOff(*w.engine, objects, false);
    EXPECT_FALSE(collider.enabled());
    ASSERT_FALSE(w.engine->log().lines().empty());
    EXPECT_EQ(w.engine->log().lines().back().text, "AppController_GT.CollidersOff: Without has no Collider2D");
}
