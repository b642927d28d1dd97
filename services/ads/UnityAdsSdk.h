#pragma once
// The Unity Ads SDK, as the game uses it.
//
//   auto& unity = *services().unity;
//   unity.initialize(game_id, /*test_mode=*/false);
//   if (unity.is_ready("rewardedVideo"))
//       unity.show("rewardedVideo", UnityShowOptions { while_alive([this](UnityShowResult r) { ... }) });
//
// Placements answer ready only once the SDK is initialised (from the next frame on). A placement name that is
// empty stands for the SDK's default placement. The result callback runs on the main thread at a frame
// boundary when the ad closes, never inside `show`.

#include <functional>
#include <utility>
#include <string_view>

namespace pitstop {

enum class UnityShowResult { Failed, Skipped, Finished };

struct UnityShowOptions {
    std::function<void(UnityShowResult)> resultCallback;
};

// One show has one result: an SDK that reports it again (a duplicated finish callback) is heard once, so a
// finished video is never paid twice.
inline std::function<void(UnityShowResult)> first_result_only(std::function<void(UnityShowResult)> callback)
{
    return [callback = std::move(callback), done = false](UnityShowResult result) mutable {
        if (std::exchange(done, true) || !callback)
            return;
        callback(result);
    };
}

class UnityAdsSdk {
public:
    virtual ~UnityAdsSdk() = default;
    virtual void initialize(std::string_view game_id, bool test_mode) = 0;
    virtual bool is_ready() const = 0; // the default placement
    virtual bool is_ready(std::string_view placement) const = 0;
    virtual void show(UnityShowOptions options = {}) = 0; // the default placement
    virtual void show(std::string_view placement, UnityShowOptions options = {}) = 0;
    virtual bool is_showing() const = 0;
};

}
