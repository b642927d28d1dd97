#pragma once
// The server-configured ad dispatcher. Place one in the first scene with `serverUrlForLinks`, the two
// adapters and `adsContainer`; it keeps its object across scene changes, and a later copy removes its own.
// When it starts, its fetch task ReadJsonDataForAdIds downloads the ad configuration document, stores this
// app's entry, applies what is stored to the adapters and the network orders, sets the adapters up and
// shows the first banner 2 seconds later.
//
// Buttons and events call the four show operations:
//
//   ShowBannerAd  ShowStaticAd  ShowVideoAd  ShowRewardedAd
//
// Each refuses (with its log line) unless IdsFoundCheck passes; then it follows the imposed network order
// or, without one, alternates between AdMob and Unity Ads through the class-wide counters, falling back to
// the other network when the first has nothing ready. The stored configuration outlives the run, so a show
// can pass the check before this run's fetch has set the adapters up; the adapters answer "not ready" then.
// Each show operation is one request of the trace; a fall-back is a step of the request it falls back from.
// Main thread only.

#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/ads/server/AdmobManager.h>
#include <pitstop/ads/server/JsonStringInitialAndFinalIndex.h>
#include <pitstop/ads/server/UnityAds.h>
#include <pitstop/engine/Component.h>
#include <pitstop/services/Http.h>
#include <pitstop/services/Trace.h>
#include <pitstop/engine/Registry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pitstop {

class AdsCallingManager;

// Class-wide fields, one copy per app run.
struct AdsCallingManagerGlobals {
    std::int32_t bannerAdNum = 0;
    std::int32_t staticAdNum = 0;
    Ref<AdsCallingManager> AdsInstance;
};

class AdsCallingManager : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    enum class BannerAdPeriority { Admob = 0, Unity = 1 };
    enum class StaticAdPeriority { Admob = 0, Unity = 1 };
    enum class RewardedAdPeriority { Admob = 0, Unity = 1 };

    // The steps of the fetch task, for scenarios to follow.
    enum class FetchState { NotStarted, CheckingReachability, Downloading, StoringAndApplying, WaitingForBanner, Ended };

    std::string serverUrlForLinks;
    Ref<AdmobManager> admobAdsManager;
    Ref<UnityAds> unityAdsManger;
    ObjectRef adsContainer;

    std::vector<JsonStringInitialAndFinalIndex> initialAndFinalIndices;
    // Views into the kept download.
    std::vector<std::string_view> jsonAdIdsForGames;
    HttpResponse configDownload;

    bool isBannerAdPeriorityMatters = false;
    std::vector<BannerAdPeriority> bannerAdPeriority { BannerAdPeriority::Admob, BannerAdPeriority::Unity };
    bool isStaticAdPeriorityMatters = false;
    std::vector<StaticAdPeriority> staticAdPeriority { StaticAdPeriority::Admob, StaticAdPeriority::Unity };
    bool isRewardedAdPeriorityMatters = false;
    std::vector<RewardedAdPeriority> rewardedAdPeriority { RewardedAdPeriority::Admob, RewardedAdPeriority::Unity };

    FetchState fetchState = FetchState::NotStarted;

    void on_create() override;
    void on_start() override;

    Task<> ReadJsonDataForAdIds();

    // Steps of the fetch task; each returns false when the task has to end there (the reason is logged).
    bool ParseJsonToArrays(HttpResponse download);
    bool StoreEntries();
    void SettingGameAdIdsToDataBase() { StoreEntries(); }
    void SettingAdIdsInGame();
    bool IdsFoundCheck() const;

    static std::string DecrytUnityAdIds(std::string_view encoded);
    static std::string DecrytBannerAdIds(std::string_view encoded);
    static std::string DecrytInterstitialAdIds(std::string_view encoded);
    static std::string DecrytAppIds(std::string_view encoded);

    void ShowBannerAd();
    void ShowStaticAd();
    void ShowVideoAd();
    void ShowRewardedAd();

    Task<> loadScreenDisplay();
    void StartLoadScreenDisplay() { start_task(loadScreenDisplay()); }

private:
    bool tryAdmobInterstitial();
    bool tryUnity(bool (UnityAds::*ready)() const, void (UnityAds::*show)(), const char* format);
    bool tryAdmobRewarded();
    bool unityFirst(const auto& order) const { return !order.empty() && static_cast<int>(order.front()) == 1; }
    // Starts the trace's request of a show operation, unless this one is a fall-back inside another's
    // request; true when the caller owns the request and so closes it. A refused show closes at once.
    bool begin_request(const char* label, std::vector<std::string> order);
    bool refused(const char* label);

    RequestTrace request_;
};

std::span<const EnumMember<AdsCallingManager::BannerAdPeriority>> enum_members(AdsCallingManager::BannerAdPeriority);
std::span<const EnumMember<AdsCallingManager::StaticAdPeriority>> enum_members(AdsCallingManager::StaticAdPeriority);
std::span<const EnumMember<AdsCallingManager::RewardedAdPeriority>> enum_members(AdsCallingManager::RewardedAdPeriority);
std::span<const EnumMember<AdsCallingManager::FetchState>> enum_members(AdsCallingManager::FetchState);

}
