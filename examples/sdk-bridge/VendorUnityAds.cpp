/*
 * Simulates the ad SDK with timers: each request starts a thread that sleeps, then calls the
 * listener given to `initialize`, so that call must come before `show`.
 */
#include "VendorUnityAds.h"

#include <chrono>

namespace vendor {

UnityAds::~UnityAds()
{
    std::lock_guard lock(mutex_);
    for (auto& t : threads_)
        t.join();
}

void UnityAds::later(int milliseconds, std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    threads_.emplace_back([milliseconds, work = std::move(work)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        work();
    });
}

void UnityAds::initialize(const std::string&, bool, UnityAdsListener* listener)
{
    listener_ = listener;
    later(50, [this] { listener_->onUnityAdsReady("rewardedVideo"); });
}

void UnityAds::show(const std::string& placement)
{
    later(10, [this, placement] { listener_->onUnityAdsStart(placement); });
    // Both delays count from the `show` call, so the finish comes about 190 ms after the start.
    later(200, [this, placement] { listener_->onUnityAdsFinish(placement, FinishState::Completed); });
}

}
