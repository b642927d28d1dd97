#pragma once
// Logs the Chartboost SDK's events for the placement ad system while it is enabled, and pauses the game's
// audio from an interstitial's display until its dismissal or closing. It answers yes to every "may this
// be displayed" question and credits nothing (a completed rewarded video is only logged).

#include <pitstop/services/ads/ChartboostSdk.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class ChartBoostListeners : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    void on_enable() override;
    void on_disable() override;

    void didFailToLoadInterstitial(const std::string& location, CBImpressionError error);
    void didDismissInterstitial(const std::string& location);
    void didCloseInterstitial(const std::string& location);
    void didClickInterstitial(const std::string& location);
    void didCacheInterstitial(const std::string& location);
    bool shouldDisplayInterstitial(const std::string& location);
    void didDisplayInterstitial(const std::string& location);
    void didFailToLoadMoreApps(const std::string& location, CBImpressionError error);
    void didDismissMoreApps(const std::string& location);
    void didCloseMoreApps(const std::string& location);
    void didClickMoreApps(const std::string& location);
    void didCacheMoreApps(const std::string& location);
    bool shouldDisplayMoreApps(const std::string& location);
    void didDisplayMoreApps(const std::string& location);
    void didFailToRecordClick(const std::string& location, CBClickError error);
    void didFailToLoadRewardedVideo(const std::string& location, CBImpressionError error);
    void didDismissRewardedVideo(const std::string& location);
    void didCloseRewardedVideo(const std::string& location);
    void didClickRewardedVideo(const std::string& location);
    void didCacheRewardedVideo(const std::string& location);
    bool shouldDisplayRewardedVideo(const std::string& location);
    void didCompleteRewardedVideo(const std::string& location, int reward);
    void didDisplayRewardedVideo(const std::string& location);
    void didCacheInPlay(const std::string& location);
    void didFailToLoadInPlay(const std::string& location, CBImpressionError error);
    void didPauseClickForConfirmation();
};

}
