#include "UnityAdsBridge.h"

using namespace pitstop;

void UnityAdsBridge::initialize(std::string_view game_id, bool test_mode)
{
    if (initialized_)
        return;
    initialized_ = true;
    sdk_.initialize(std::string(game_id), test_mode, this);
}

bool UnityAdsBridge::is_ready(std::string_view placement) const
{
    return ready_.find(placement.empty() ? default_placement : placement) != ready_.end();
}

void UnityAdsBridge::show(std::string_view placement, UnityShowOptions options)
{
    std::string name(placement.empty() ? default_placement : placement);
    if (!is_ready(name)) {
        // Not inside the call: the failure is delivered at the next frame boundary, as every result is.
        post([callback = std::move(options.resultCallback)](Engine&) {
            if (callback)
                callback(UnityShowResult::Failed);
        });
        return;
    }
    waiting_[name].push_back(std::move(options.resultCallback));
    sdk_.show(name);
}

void UnityAdsBridge::post(std::function<void(Engine&)> event)
{
    std::lock_guard lock(inbox_mutex_);
    inbox_.push_back(std::move(event));
}

void UnityAdsBridge::frame_boundary(Engine& engine)
{
    std::vector<std::function<void(Engine&)>> due;
    {
        std::lock_guard lock(inbox_mutex_);
        due.swap(inbox_);
    }
    // Outside the lock: a callback may call the SDK again, which may post.
    for (auto& event : due)
        event(engine);
}

void UnityAdsBridge::run_started(Engine&)
{
    // A new app run: the old run's components are gone, and so are the callbacks they were waiting for.
    waiting_.clear();
}

void UnityAdsBridge::onUnityAdsReady(const std::string& placement)
{
    post([this, placement](Engine&) { ready_.insert(placement); });
}

void UnityAdsBridge::onUnityAdsStart(const std::string&)
{
    post([this](Engine&) { ++showing_; });
}

void UnityAdsBridge::onUnityAdsFinish(const std::string& placement, vendor::FinishState state)
{
    post([this, placement, state](Engine&) {
        showing_ = showing_ > 0 ? showing_ - 1 : 0;
        auto result = state == vendor::FinishState::Completed ? UnityShowResult::Finished
            : state == vendor::FinishState::Skipped           ? UnityShowResult::Skipped
                                                              : UnityShowResult::Failed;
        auto it = waiting_.find(placement);
        if (it == waiting_.end() || it->second.empty())
            return;
        auto callback = std::move(it->second.front());
        it->second.erase(it->second.begin());
        if (callback)
            callback(result);
    });
}

void UnityAdsBridge::onUnityAdsError(const std::string& message)
{
    post([message](Engine& engine) { engine.log().error("Unity Ads: " + message); });
}
