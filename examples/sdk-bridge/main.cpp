// Runs one rewarded video through the Unity Ads bridge: the other networks and services are simulated, the
// engine is ticked at the host's own pace, and the result reaches the game's component on the main thread.
//
//   pitstop-sdk-bridge [--frames N]   # exits 0 once the reward arrived on the main thread

#include "UnityAdsBridge.h"

#include <pitstop/base/StrictNumber.h>
#include <pitstop/engine/AppRun.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimPlatform.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace pitstop;

// A piece of game code that knows only the SDK interface.
class RewardedVideoOffer : public Component {
public:
    std::thread::id main_thread;
    bool asked = false;
    bool rewarded = false;
    bool on_main_thread = false;

    void on_start() override { services().unity->initialize("1234567", /*test_mode=*/true); }
    void on_update() override
    {
        auto& unity = *services().unity;
        if (asked || !unity.is_ready("rewardedVideo"))
            return;
        asked = true;
        log_info("Showing the rewarded video");
        unity.show("rewardedVideo", UnityShowOptions { while_alive([this](UnityShowResult result) {
            on_main_thread = std::this_thread::get_id() == main_thread;
            rewarded = result == UnityShowResult::Finished;
            log_info(rewarded ? "Reward granted" : "No reward");
        }) });
    }
};

}

int main(int argc, char** argv)
{
    long frames = 120;
    if (argc == 3 && std::string(argv[1]) == "--frames") {
        auto given = parse_whole<long>(argv[2], 0);
        if (!given) {
            std::cerr << "pitstop-sdk-bridge: --frames: " << given.error() << "\n";
            return 2;
        }
        frames = *given;
    }

    Registry registry;
    TypeBuilder<RewardedVideoOffer>(registry, "RewardedVideoOffer");
    SimPlatform platform;
    UnityAdsBridge unity;
    RunSetup setup = platform.setup(registry);
    setup.services.unity = &unity; // the real network in place of the simulated one
    setup.hooks.push_back(&unity);
    if (auto started = platform.start(setup); !started) {
        std::cerr << "pitstop-sdk-bridge: " << started.error() << "\n";
        return 1;
    }
    Engine& engine = *platform.engine;
    engine.log().set_sink([](const LogLine& line) { std::cout << format_log_line(line) << "\n"; });
    auto& offer = engine.create_object("Offer").add_component<RewardedVideoOffer>();
    offer.main_thread = std::this_thread::get_id();

    // The host's own pace: the vendor answers in wall-clock time on its threads.
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < frames && !offer.rewarded; ++i) {
        if (auto framed = engine.frame(); !framed) {
            std::cerr << "pitstop-sdk-bridge: " << framed.error() << "\n";
            return 1;
        }
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
    }
    std::cout << "reward: " << (offer.rewarded ? "granted" : "none") << ", delivered on the main thread: "
              << (offer.on_main_thread ? "yes" : "no") << "\n";
    return offer.rewarded && offer.on_main_thread ? 0 : 1;
}
