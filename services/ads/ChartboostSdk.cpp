/*
 * Translates the SDK's error values to and from their names, and removes subscriptions across all
 * the events. The names sit in tables indexed by enum value, so one table serves both directions.
 * Both removal methods walk the same list of events, differing only in what they do to each one.
 */
#include <pitstop/services/ads/ChartboostSdk.h>

#include <array>

namespace pitstop {

namespace {

// The position is the meaning: entry 6, "NoAdFound", belongs to the enum value 6. Keep this in the
// order of CBImpressionError.
constexpr std::array impression_names {
    "Internal",
    "InternetUnavailable",
    "TooManyConnections",
    "WrongOrientation",
    "FirstSessionInterstitialsDisabled",
    "NetworkFailure",
    "NoAdFound",
    "SessionNotStarted",
    "ImpressionAlreadyVisible",
    "NoHostActivity",
    "UserCancellation",
    "InvalidLocation",
    "VideoUnAvailable",
    "VideoIdMissing",
    "ErrorPlayingVideo",
    "InvalidResponse",
    "AssetsDownloadFailure",
    "ErrorCreatingView",
    "ErrorDisplayingView",
    "IncompatibleAPIVersion",
    "ErrorLoadingWebView",
    "AssetPrefetchInProgress",
    "ActivityMissingInManifest",
    "EmptyLocalVideoList",
    "EndPointDisabled",
    "HardwareAccelerationDisabled",
    "PendingImpressionError",
};
// The last enumerator is 26, so 27 names are required. This compares the count only; the order has
// to be kept by hand.
static_assert(impression_names.size() == static_cast<std::size_t>(CBImpressionError::PendingImpressionError) + 1);

constexpr std::array click_names { "UriInvalid", "UriUnrecognized", "AgeGateFailure", "NoActivity", "Internal" };
static_assert(click_names.size() == static_cast<std::size_t>(CBClickError::Internal) + 1);

// Matches the exact, case-sensitive name. On a miss `out` keeps its earlier value, so callers must
// check the result.
template<class E, std::size_t N>
bool lookup(std::string_view name, const std::array<const char*, N>& names, E& out)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// The events have different signatures and so different types, which is why `f` must be a generic
// callable. An event added to ChartboostSdk must be added here too, or neither removal method will
// reach it.
template<class F>
void each_event(ChartboostSdk& cb, F f)
{
    f(cb.didFailToLoadInterstitial);
    f(cb.didDismissInterstitial);
    f(cb.didCloseInterstitial);
    f(cb.didClickInterstitial);
    f(cb.didCacheInterstitial);
    f(cb.shouldDisplayInterstitial);
    f(cb.didDisplayInterstitial);
    f(cb.didFailToLoadMoreApps);
    f(cb.didDismissMoreApps);
    f(cb.didCloseMoreApps);
    f(cb.didClickMoreApps);
    f(cb.didCacheMoreApps);
    f(cb.shouldDisplayMoreApps);
    f(cb.didDisplayMoreApps);
    f(cb.didFailToRecordClick);
    f(cb.didFailToLoadRewardedVideo);
    f(cb.didDismissRewardedVideo);
    f(cb.didCloseRewardedVideo);
    f(cb.didClickRewardedVideo);
    f(cb.didCacheRewardedVideo);
    f(cb.shouldDisplayRewardedVideo);
    f(cb.didCompleteRewardedVideo);
    f(cb.didDisplayRewardedVideo);
    f(cb.didCacheInPlay);
    f(cb.didFailToLoadInPlay);
    f(cb.didPauseClickForConfirmation);
}

}

const char* to_string(CBImpressionError error)
{
    auto i = static_cast<std::size_t>(error);
    // A value outside the table, including a negative one, which becomes huge as std::size_t,
    // reads as "Internal".
    return i < impression_names.size() ? impression_names[i] : "Internal";
}

const char* to_string(CBClickError error)
{
    auto i = static_cast<std::size_t>(error);
    return i < click_names.size() ? click_names[i] : "Internal";
}

bool from_string(std::string_view name, CBImpressionError& out) { return lookup(name, impression_names, out); }
bool from_string(std::string_view name, CBClickError& out) { return lookup(name, click_names, out); }

void ChartboostSdk::unsubscribe_all(const void* key)
{
    each_event(*this, [key](auto& event) { event.unsubscribe(key); });
}

void ChartboostSdk::clear_subscriptions()
{
    each_event(*this, [](auto& event) { event.clear(); });
}

}
