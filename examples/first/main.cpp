// Pitstop's first program: the bundled racing game on a simulated device, one fake ad network with an
// interstitial to give, one button pressed, the ad shown, the player's coins printed. The game's log goes to
// standard error as it is written.
#include <pitstop/data/GameData.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/platform/sim/SimPlatform.h>
#include <pitstop/scene/GameRegistration.h>
#include <pitstop/scene/SceneLoader.h>

#include <iostream>

int main()
{
    using namespace pitstop;

    // The game's component types, by the names its scene files use.
    Registry types;
    register_game_components(types);

    // A device with every platform service in memory: a fresh install on a simulated network.
    SimPlatform device;
    // The one ad network this program wires: AdMob, with an interstitial to give.
    device.ads.apply(SdkAdMobFill {.format = SdkAdMobFill::Format::Interstitial, .fill = true});
    // A fresh install is kept ad-free until its first race ends ("AdsShow"); this player has raced.
    if (auto raced = device.prefs.set_int("AdsShow", 1); !raced) {
        std::cerr << raced.error() << "\n";
        return 1;
    }

    // The app run, and the game's scenes from its folder, starting with the first of its list.
    SceneLoader scenes;
    if (auto started = device.start(types); !started) {
        std::cerr << started.error() << "\n";
        return 1;
    }
    if (auto opened = scenes.open(PITSTOP_GAME_DIR); !opened) {
        std::cerr << opened.error() << "\n";
        return 1;
    }
    scenes.install(*device.engine);
    if (auto loaded = device.engine->load_scene_now(scenes.scenes().front()); !loaded) {
        std::cerr << loaded.error() << "\n";
        return 1;
    }

    // The host's loop: sixty frames a game-second. The start-up scene hands over to the main menu; a frame
    // fails with a scene the game asked for that did not build.
    auto play = [&](double seconds) {
        for (int frame = 0; frame < seconds * 60; ++frame)
            if (auto framed = device.engine->frame(); !framed)
                std::cerr << framed.error() << "\n";
    };
    play(3);

    // The player picks a race: the main menu's placement shows AdMob's interstitial on the way.
    device.engine->find("Canvas/MainMenuPanel/Selection")->get_component<Button>()->press();
    play(2);

    std::cout << "interstitials shown: " << device.ads.counter("admob", "interstitial.shown").value_or(0) << "\n"
              << "coins: " << GameData::Instance(*device.engine)->GetCoins() << "\n";
}
