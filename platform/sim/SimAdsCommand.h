#pragma once
// The scenario's `sdk` and `event` words as typed values: read once by `SimAds::parse_sdk` /
// `SimAds::parse_event` when the scenario is parsed, applied by `SimAds::apply` / `SimAds::raise` when it runs.
//
//   auto setting = SimAds::parse_sdk(words);   // {"admob", "banner", "nofill", "No network"}
//   if (!setting) report(setting.error());
//   ads.apply(*setting);

#include <pitstop/services/ads/UnityAdsSdk.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pitstop {

enum class SimNetwork { AdMob, Unity, AppLovin, Chartboost };

// "sdk NET latency|show-time SECONDS"
struct SdkTiming {
    SimNetwork net = SimNetwork::AdMob;
    bool latency = true; // else the show time
    double seconds = 0;
};
// "sdk admob banner|interstitial|rewarded fill|nofill [TEXT]"
struct SdkAdMobFill {
    enum class Format { Banner, Interstitial, Rewarded } format = Format::Banner;
    bool fill = true;
    std::string message = "No fill";
};
// "sdk admob reward TYPE AMOUNT"
struct SdkAdMobReward {
    std::string type;
    double amount = 0;
};
// "sdk unity PLACEMENT ready|unready"
struct SdkUnityReady {
    std::string placement;
    bool ready = true;
};
// "sdk unity result finished|skipped|failed"
struct SdkUnityResult {
    UnityShowResult result = UnityShowResult::Finished;
};
// "sdk applovin interstitial|rewarded fill|nofill"
struct SdkAppLovinFill {
    bool rewarded = false;
    bool fill = true;
};
// "sdk applovin reward AMOUNT CURRENCY" (the amount is handed over as the SDK's text)
struct SdkAppLovinReward {
    std::string amount;
    std::string currency;
};
// "sdk chartboost LOCATION fill|nofill|cached"
struct SdkChartboostLocation {
    std::string location;
    enum class State { Fill, NoFill, Cached } state = State::Fill;
};

// "sdk single-source NET|all": only NET fills (every kind of it), every other network answers no fill and loses
// what it holds ready; "all" puts back each network's own settings as they were.
struct SdkSingleSource {
    std::optional<SimNetwork> only; // nullopt: all networks
};

// "sdk mid-walk unity|applovin ready|unready": right after the next answer a request records from another
// network, NET's interstitial (Unity: its default and "interstitial" placements) becomes ready or loses its ad,
// as a load completing or an ad expiring between two questions of one walk.
struct SdkMidWalk {
    SimNetwork net = SimNetwork::Unity;
    bool ready = true;
};

// "sdk applovin callbacks normal|close-twice|reward-after-close", "sdk unity callbacks normal|result-twice",
// "sdk chartboost callbacks normal|close-twice": how the network's show callbacks come, as a real SDK may send
// them: the hide text or the dismissal twice, the reward text after the hide, the result callback twice (the
// network approving once).
enum class SdkCallbacks { Normal, CloseTwice, RewardAfterClose, ResultTwice };
struct SdkCallbackOrder {
    SimNetwork net = SimNetwork::AppLovin;
    SdkCallbacks callbacks = SdkCallbacks::Normal;
};

using SdkSetting = std::variant<SdkTiming, SdkAdMobFill, SdkAdMobReward, SdkUnityReady, SdkUnityResult,
    SdkAppLovinFill, SdkAppLovinReward, SdkChartboostLocation, SdkSingleSource, SdkMidWalk, SdkCallbackOrder>;

// "event applovin TEXT"
struct AppLovinEvent {
    std::string text;
};
// "event chartboost EVENT ARG...": the name and arguments are checked against the SDK's events when parsed.
struct ChartboostEventCall {
    std::vector<std::string> words; // the event's name, then its arguments
};

using SimEvent = std::variant<AppLovinEvent, ChartboostEventCall>;

}
