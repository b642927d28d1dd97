#pragma once
// The Chartboost SDK, as the game uses it: interstitials cached and shown by location name, and the SDK's
// events, each a public member that handlers subscribe to under a key (usually the subscribing component)
// and unsubscribe from with the same key.
//
//   auto& cb = *services().chartboost;
//   cb.didCacheInterstitial.subscribe(this, while_alive([this](const std::string& location) { ... }));
//   cb.shouldDisplayInterstitial.subscribe(this, [](const std::string&) { return true; });
//   ...
//   cb.didCacheInterstitial.unsubscribe(this);
//   if (cb.has_interstitial("Static")) cb.show_interstitial("Static"); else cb.cache_interstitial("Static");
//
// Events arrive on the main thread at a frame boundary, never inside the call that caused them. The
// "should display" questions are asked before an ad is displayed; it is displayed unless a subscriber
// answers false.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace pitstop {

// The SDK's impression errors (why an ad did not load or show); `to_string` gives the SDK's name.
enum class CBImpressionError {
    Internal,
    InternetUnavailable,
    TooManyConnections,
    WrongOrientation,
    FirstSessionInterstitialsDisabled,
    NetworkFailure,
    NoAdFound,
    SessionNotStarted,
    ImpressionAlreadyVisible,
    NoHostActivity,
    UserCancellation,
    InvalidLocation,
    VideoUnAvailable,
    VideoIdMissing,
    ErrorPlayingVideo,
    InvalidResponse,
    AssetsDownloadFailure,
    ErrorCreatingView,
    ErrorDisplayingView,
    IncompatibleAPIVersion,
    ErrorLoadingWebView,
    AssetPrefetchInProgress,
    ActivityMissingInManifest,
    EmptyLocalVideoList,
    EndPointDisabled,
    HardwareAccelerationDisabled,
    PendingImpressionError,
};

// The SDK's click errors (why a click could not be recorded).
enum class CBClickError { UriInvalid, UriUnrecognized, AgeGateFailure, NoActivity, Internal };

const char* to_string(CBImpressionError error);
const char* to_string(CBClickError error);
// The value named so; false when no value has that name.
bool from_string(std::string_view name, CBImpressionError& out);
bool from_string(std::string_view name, CBClickError& out);

// One SDK event: handlers by subscriber key, raised in the order they subscribed. Subscribing again under the
// same key replaces that key's handler. Raising works on a copy, so handlers may (un)subscribe meanwhile.
template<class Signature>
class ChartboostEvent;

template<class R, class... Args>
class ChartboostEvent<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    void subscribe(const void* key, Handler handler)
    {
        for (auto& [k, h] : handlers_)
            if (k == key) {
                h = std::move(handler);
                return;
            }
        handlers_.emplace_back(key, std::move(handler));
    }
    void unsubscribe(const void* key)
    {
        std::erase_if(handlers_, [key](const auto& entry) { return entry.first == key; });
    }
    bool has_subscribers() const { return !handlers_.empty(); }
    void clear() { handlers_.clear(); }

    // For the SDK: calls every handler. For a question (R = bool) the answer is false if any handler says no.
    R raise(Args... args) const
    {
        auto copy = handlers_;
        if constexpr (std::is_same_v<R, bool>) {
            bool answer = true;
            for (auto& [k, h] : copy)
                if (h && !h(args...))
                    answer = false;
            return answer;
        } else {
            for (auto& [k, h] : copy)
                if (h)
                    h(args...);
        }
    }

private:
    std::vector<std::pair<const void*, Handler>> handlers_;
};

class ChartboostSdk {
public:
    using Location = const std::string&;

    virtual ~ChartboostSdk() = default;

    // The app's credentials, which the SDK reads when it starts.
    virtual void set_app_id(std::string_view app_id, std::string_view app_signature) = 0;

    virtual bool has_interstitial(std::string_view location) const = 0;
    virtual void show_interstitial(std::string_view location) = 0;
    virtual void cache_interstitial(std::string_view location) = 0;

    // The events, in the SDK's own names.
    ChartboostEvent<void(Location, CBImpressionError)> didFailToLoadInterstitial;
    ChartboostEvent<void(Location)> didDismissInterstitial;
    ChartboostEvent<void(Location)> didCloseInterstitial;
    ChartboostEvent<void(Location)> didClickInterstitial;
    ChartboostEvent<void(Location)> didCacheInterstitial;
    ChartboostEvent<bool(Location)> shouldDisplayInterstitial;
    ChartboostEvent<void(Location)> didDisplayInterstitial;
    ChartboostEvent<void(Location, CBImpressionError)> didFailToLoadMoreApps;
    ChartboostEvent<void(Location)> didDismissMoreApps;
    ChartboostEvent<void(Location)> didCloseMoreApps;
    ChartboostEvent<void(Location)> didClickMoreApps;
    ChartboostEvent<void(Location)> didCacheMoreApps;
    ChartboostEvent<bool(Location)> shouldDisplayMoreApps;
    ChartboostEvent<void(Location)> didDisplayMoreApps;
    ChartboostEvent<void(Location, CBClickError)> didFailToRecordClick;
    ChartboostEvent<void(Location, CBImpressionError)> didFailToLoadRewardedVideo;
    ChartboostEvent<void(Location)> didDismissRewardedVideo;
    ChartboostEvent<void(Location)> didCloseRewardedVideo;
    ChartboostEvent<void(Location)> didClickRewardedVideo;
    ChartboostEvent<void(Location)> didCacheRewardedVideo;
    ChartboostEvent<bool(Location)> shouldDisplayRewardedVideo;
    ChartboostEvent<void(Location, int reward)> didCompleteRewardedVideo;
    ChartboostEvent<void(Location)> didDisplayRewardedVideo;
    ChartboostEvent<void(Location)> didCacheInPlay;
    ChartboostEvent<void(Location, CBImpressionError)> didFailToLoadInPlay;
    ChartboostEvent<void()> didPauseClickForConfirmation;

    // Removes every subscription of `key` from every event.
    void unsubscribe_all(const void* key);
    // Removes every subscription (the app quit).
    void clear_subscriptions();
};

}
