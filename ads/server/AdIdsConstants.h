/*
 * Holds fixed texts as compile-time constants, so code that stores the ad configuration and code
 * that reads it can share one spelling. ad_entry_writes pairs each preference key here with a
 * value from a decoded entry.
 */
#pragma once
// The preference keys of the server-configured ad system, the two priority texts and the identifiers used
// when nothing is stored. The banner priority lives under "VideoAdPeriority"; there is no key
// "BannerAdPeriority".

#include <string_view>

namespace pitstop {

class AdIdsConstants {
public:
    AdIdsConstants() = delete;

    // Changing the text of a key leaves values already stored under the old text unread.
    static constexpr std::string_view BundleId = "BundleId";
    static constexpr std::string_view isStaticAdPeriorityMatters = "isStaticAdPeriorityMatters";
    static constexpr std::string_view StaticAdPeriority = "StaticAdPeriority";
    static constexpr std::string_view isBannerAdPeriorityMatters = "isBannerAdPeriorityMatters";
    static constexpr std::string_view BannerAdPeriority = "VideoAdPeriority";
    static constexpr std::string_view isRewardedAdPeriorityMatters = "isRewardedAdPeriorityMatters";
    static constexpr std::string_view RewardedAdPeriority = "RewardedAdPeriority";
    static constexpr std::string_view UnityAdIds = "UnityAdIds";
    static constexpr std::string_view AdmobBannerAdIds = "AdmobBannerAdIds";
    static constexpr std::string_view AdmobInsterstitialAdIds = "AdmobInsterstitialAdIds";
    static constexpr std::string_view AdmobRewardedAdIds = "AdmobRewardedAdIds";
    // Plural here, while the document's member is AdmobAppId.
    static constexpr std::string_view AdmobAppIds = "AdmobAppIds";
    // Written as 1 in the same list as the other keys, after every identifier has decoded.
    static constexpr std::string_view doesIdsUpdated = "doesIdsUpdated";

    static constexpr std::string_view AdPeriorityUnity = "Unity";
    static constexpr std::string_view AdPeriorityAdmob = "Admob";

    // These identifiers are already in plain form: passing an AdMob one through decode_number_id
    // would divide its first number and yield a different id.
    static constexpr std::string_view UnityTestAds = "4012345";
    static constexpr std::string_view AdmobBannerTestAds = "ca-app-pub-3940256099942544/6300978111";
    static constexpr std::string_view AdmobInsterstitialTestAds = "ca-app-pub-3940256099942544/1033173712";
    static constexpr std::string_view AdmobRewardedTestAds = "ca-app-pub-3940256099942544/5224354917";
    static constexpr std::string_view AdmobAppTestIds = "ca-app-pub-3940256099942544~5224354917";
};

}
