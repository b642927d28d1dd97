#pragma once
// Stands in for the vendor's own SDK (its C++ or JNI surface): what the bridge calls and the listener it
// implements. Like the real one, it answers on threads of its own, at times of its own. Replace this file
// with the vendor's headers; nothing else in the bridge changes.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vendor {

enum class FinishState { Error, Skipped, Completed };

class UnityAdsListener {
public:
    virtual ~UnityAdsListener() = default;
    // Every call arrives on an SDK thread.
    virtual void onUnityAdsReady(const std::string& placement) = 0;
    virtual void onUnityAdsStart(const std::string& placement) = 0;
    virtual void onUnityAdsFinish(const std::string& placement, FinishState state) = 0;
    virtual void onUnityAdsError(const std::string& message) = 0;
};

class UnityAds {
public:
    ~UnityAds(); // waits for the SDK's threads
    void initialize(const std::string& game_id, bool test_mode, UnityAdsListener* listener);
    void show(const std::string& placement);

private:
    void later(int milliseconds, std::function<void()> work);

    UnityAdsListener* listener_ = nullptr;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

}
