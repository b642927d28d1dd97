/*
 * Downloads the ad configuration, stores this app's entry in the preferences, hands the ids to the
 * two network adapters and then decides which network serves each show request. The start-up task
 * runs once from on_start and moves through fetchState: scan, store, apply, request ads, wait,
 * show a banner. Each show first passes IdsFoundCheck, then asks the networks in a configured
 * order or, without one, in an order that alternates through counters shared by the whole app run.
 * Shows can call one another as fall-backs, and the nested ones join the trace request opened by
 * the outermost.
 */
#include <pitstop/ads/server/AdsCallingManager.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdEntryWrites.h>
#include <pitstop/ads/server/AdIdDecoder.h>
#include <pitstop/ads/server/AdIdsConstants.h>
#include <pitstop/base/Log.h>
#include <pitstop/base/Utf16Units.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {

// One table serves the three priority enums, which works because each has the members Admob and
// Unity.
template<class E>
constexpr EnumMember<E> kOrderMembers[] = { { E::Admob, "Admob" }, { E::Unity, "Unity" } };

constexpr EnumMember<AdsCallingManager::FetchState> kFetchStates[] = {
    { AdsCallingManager::FetchState::NotStarted, "NotStarted" },
    { AdsCallingManager::FetchState::CheckingReachability, "CheckingReachability" },
    { AdsCallingManager::FetchState::Downloading, "Downloading" },
    { AdsCallingManager::FetchState::StoringAndApplying, "StoringAndApplying" },
    { AdsCallingManager::FetchState::WaitingForBanner, "WaitingForBanner" },
    { AdsCallingManager::FetchState::Ended, "Ended" },
};

// The order read back from a stored priority text: exactly "Unity" puts Unity Ads first.
template<class E>
std::vector<E> stored_order(const PrefStore& prefs, std::string_view key)
{
    // The default is the Unity text itself, so a missing key also puts Unity first. Any other
    // stored text, a difference in case included, puts AdMob first.
    if (prefs.get_string(key, AdIdsConstants::AdPeriorityUnity) == AdIdsConstants::AdPeriorityUnity)
        return { E::Unity, E::Admob };
    return { E::Admob, E::Unity };
}

// A stored identifier for an SDK. Text that is not UTF-8 (stored by an older build that decoded by byte,
// or written behind the game's back) never reaches an SDK: the test identifier stands in for it.
std::string stored_id(const PrefStore& prefs, std::string_view key, std::string_view test_id, Log& log)
{
    // A key that was never stored yields the test identifier through the default, without the
    // error logged below.
    auto id = prefs.get_string(key, test_id);
    if (utf16_length(id))
        return id;
    log.error("Stored " + std::string(key) + " is not valid UTF-8; the test identifier is used");
    return std::string(test_id);
}

}

// The argument's type picks the overload; its value is not used.
std::span<const EnumMember<AdsCallingManager::BannerAdPeriority>> enum_members(AdsCallingManager::BannerAdPeriority)
{
    return kOrderMembers<AdsCallingManager::BannerAdPeriority>;
}
std::span<const EnumMember<AdsCallingManager::StaticAdPeriority>> enum_members(AdsCallingManager::StaticAdPeriority)
{
    return kOrderMembers<AdsCallingManager::StaticAdPeriority>;
}
std::span<const EnumMember<AdsCallingManager::RewardedAdPeriority>> enum_members(AdsCallingManager::RewardedAdPeriority)
{
    return kOrderMembers<AdsCallingManager::RewardedAdPeriority>;
}
std::span<const EnumMember<AdsCallingManager::FetchState>> enum_members(AdsCallingManager::FetchState)
{
    return kFetchStates;
}

// The first instance stays alive across scene changes, which keeps its fetched ids and its running
// task. An instance created by a later scene removes its own object.
void AdsCallingManager::on_create()
{
    auto& g = engine().globals<AdsCallingManagerGlobals>();
    if (!g.AdsInstance) {
        g.AdsInstance = this;
        engine().keep_across_scenes(object());
    } else {
        engine().remove(object());
    }
}

void AdsCallingManager::on_start()
{
    start_task(ReadJsonDataForAdIds());
}

// The start-up sequence as a coroutine. Every way out sets fetchState to Ended, so a watcher can
// wait for that value on success and failure alike. Nothing is applied to the adapters unless the
// download, the scan, the storing and the id check have all passed.
Task<> AdsCallingManager::ReadJsonDataForAdIds()
{
    fetchState = FetchState::CheckingReachability;
    // Without a network the task gives up after one frame and leaves the stored values as they
    // were.
    if (engine().reachability() == Reachability::NotReachable) {
        co_await next_frame();
        fetchState = FetchState::Ended;
        co_return;
    }

    fetchState = FetchState::Downloading;
    // No time-out of our own: the platform's client has its own.
    auto fetching = services().http->fetch(serverUrlForLinks);
    auto response = co_await fetching;

    fetchState = FetchState::StoringAndApplying;
    // A failed download overwrites the stored BundleId, which IdsFoundCheck compares with the app
    // id. A rejected document, by contrast, ends the task below without touching the store.
    if (!response) {
        log_error(response.error());
        (void)services().prefs->set_string(AdIdsConstants::BundleId, "");
        fetchState = FetchState::Ended;
        co_return;
    }
    // The short circuit matters: StoreEntries reads the texts that a successful ParseJsonToArrays
    // has just put in place.
    if (!ParseJsonToArrays(std::move(*response)) || !StoreEntries()) {
        fetchState = FetchState::Ended;
        co_return;
    }
    // StoreEntries succeeds even when no entry belongs to this app, so this is where that case is
    // caught. The check reads the preferences, not the document, so a matching BundleId stored by
    // an earlier run passes too.
    if (!IdsFoundCheck()) {
        log_error("Error Found While Downloading Ids.");
        fetchState = FetchState::Ended;
        co_return;
    }

    if (auto* container = adsContainer.get())
        container->set_active(true);
    // Has to come before the adapter calls below, because the requests take the ids from the
    // adapters' fields as they run.
    SettingAdIdsInGame();
    if (auto* unity = unityAdsManger.get())
        unity->CallAwake();
    if (auto* admob = admobAdsManager.get()) {
        // InitializeAppId must precede RequestRewarded, which does nothing until the rewarded
        // video object has been fetched.
        admob->RequestBanner();
        admob->RequestInterstitial();
        admob->InitializeAppId();
        admob->RequestRewarded();
    }

    fetchState = FetchState::WaitingForBanner;
    // Gives the networks two seconds to load before the first banner. ShowBannerAd repeats the id
    // and network check, so a connection lost during the wait leads to a refusal.
    co_await wait_seconds(2);
    ShowBannerAd();
    fetchState = FetchState::Ended;
}

// Takes ownership of the response and splits its body into entry texts. Those texts point into
// configDownload, so it must stay unchanged for as long as jsonAdIdsForGames is in use.
bool AdsCallingManager::ParseJsonToArrays(HttpResponse download)
{
    // Kept before it is scanned: the texts are views into its body.
    configDownload = std::move(download);
    auto scan = scan_ad_config(configDownload.text());
    if (!scan) {
        log_error("Ad configuration document rejected: " + scan.error());
        configDownload = {};
        return false;
    }
    initialAndFinalIndices = std::move(scan->indices);
    jsonAdIdsForGames = std::move(scan->texts);
    return true;
}

// Reads all entries, then writes those whose BundleId equals the app id. One unreadable entry
// rejects the whole document before anything is written, even if it belongs to another app. The
// result tells whether the document could be read, not whether anything was stored.
bool AdsCallingManager::StoreEntries()
{
    auto records = read_ad_entries(jsonAdIdsForGames, configDownload.text());
    if (!records) {
        log_error("Ad configuration document rejected: " + records.error());
        return false;
    }
    const auto& app = engine().app_id();
    for (const auto& record : *records) {
        if (record.BundleId != app)
            continue;
        // The writes are prepared in full before the store is touched, so an entry that can't be
        // turned into writes is skipped whole. The loop goes on, and if several entries match they
        // are written in document order.
        auto writes = ad_entry_writes(record);
        if (!writes) {
            log_error("Ad configuration entry for " + record.BundleId + " not stored: " + writes.error());
            continue;
        }
        if (!services().prefs->write_batch(*writes))
            log_error("Ad configuration entry for " + record.BundleId + " not stored: the preference store failed");
    }
    return true;
}

// Copies the stored ids and orders into the adapters and this component. A missing adapter is
// skipped, and missing ids fall back to the test identifiers.
void AdsCallingManager::SettingAdIdsInGame()
{
    using K = AdIdsConstants;
    const PrefStore& prefs = *services().prefs;
    if (auto* admob = admobAdsManager.get()) {
        admob->banner_id = stored_id(prefs, K::AdmobBannerAdIds, K::AdmobBannerTestAds, engine().log());
        admob->interstitial_id = stored_id(prefs, K::AdmobInsterstitialAdIds, K::AdmobInsterstitialTestAds, engine().log());
        admob->rewarded_id = stored_id(prefs, K::AdmobRewardedAdIds, K::AdmobRewardedTestAds, engine().log());
        admob->app_id = stored_id(prefs, K::AdmobAppIds, K::AdmobAppTestIds, engine().log());
    }
    if (auto* unity = unityAdsManger.get())
        unity->androidGameId = stored_id(prefs, K::UnityAdIds, K::UnityTestAds, engine().log());

    // The flags are stored as integers: 0 or a missing key means false, anything else true.
    isBannerAdPeriorityMatters = prefs.get_int(K::isBannerAdPeriorityMatters, 0) != 0;
    isStaticAdPeriorityMatters = prefs.get_int(K::isStaticAdPeriorityMatters, 0) != 0;
    isRewardedAdPeriorityMatters = prefs.get_int(K::isRewardedAdPeriorityMatters, 0) != 0;
    // With the flag off the list keeps its previous content. That has no effect on the shows,
    // which consult a list only while its flag is set.
    if (isBannerAdPeriorityMatters)
        bannerAdPeriority = stored_order<BannerAdPeriority>(prefs, K::BannerAdPeriority);
    if (isStaticAdPeriorityMatters)
        staticAdPeriority = stored_order<StaticAdPeriority>(prefs, K::StaticAdPeriority);
    if (isRewardedAdPeriorityMatters)
        rewardedAdPeriority = stored_order<RewardedAdPeriority>(prefs, K::RewardedAdPeriority);
    record_event(services().trace, { .kind = TraceKind::Setup, .name = "orders applied" });
}

// The gate in front of every show: the stored BundleId must be this app's and the network must be
// reachable. Both are looked up at each call, so the answer can change during a run.
bool AdsCallingManager::IdsFoundCheck() const
{
    return services().prefs->get_string(AdIdsConstants::BundleId) == engine().app_id()
        && engine().reachability() != Reachability::NotReachable;
}

// These four helpers turn a decoding failure into an empty string, so a caller sees no error
// reason. Banner and interstitial ids share one separator; app ids use another.
std::string AdsCallingManager::DecrytUnityAdIds(std::string_view encoded)
{
    return decode_unity_id(encoded).value_or("");
}

std::string AdsCallingManager::DecrytBannerAdIds(std::string_view encoded)
{
    return decode_number_id(encoded, kAdUnitSeparator).value_or("");
}

std::string AdsCallingManager::DecrytInterstitialAdIds(std::string_view encoded)
{
    return decode_number_id(encoded, kAdUnitSeparator).value_or("");
}

std::string AdsCallingManager::DecrytAppIds(std::string_view encoded)
{
    return decode_number_id(encoded, kAppIdSeparator).value_or("");
}

// Opens a trace request unless one is already open, and returns whether this call opened it. For
// example, ShowRewardedAd gets true, and the ShowVideoAd it falls back to gets false, so only the
// outer one calls none at the end.
bool AdsCallingManager::begin_request(const char* label, std::vector<std::string> order)
{
    if (request_.open())
        return false;
    request_ = RequestTrace::begin(services().trace, label, AdSystem::Server, std::move(order));
    return true;
}

// Records a show that was turned away by IdsFoundCheck, with the reason taken from the current
// network state. Inside an open request it adds nothing, leaving the outcome to the show that
// opened it.
bool AdsCallingManager::refused(const char* label)
{
    if (request_.open())
        return false;
    request_ = RequestTrace::begin(services().trace, label, AdSystem::Server);
    request_.none(engine().reachability() == Reachability::NotReachable ? "offline" : "not set up");
    return true;
}

// Returns false when the adapter is missing or has nothing loaded, which lets callers chain
// networks with ||. A successful show also starts the next load inside the adapter.
bool AdsCallingManager::tryAdmobInterstitial()
{
    auto* admob = admobAdsManager.get();
    if (!admob || !request_.ask(AdNetwork::AdMob, "ready?", admob->haveInterstitial(), "show", "skip", "interstitial"))
        return false;
    admob->ShowInterstitial();
    request_.shown(AdNetwork::AdMob);
    return true;
}

bool AdsCallingManager::tryAdmobRewarded()
{
    auto* admob = admobAdsManager.get();
    if (!admob || !request_.ask(AdNetwork::AdMob, "ready?", admob->haveRewarded(), "show", "skip", "rewarded"))
        return false;
    admob->ShowRewarded();
    request_.shown(AdNetwork::AdMob);
    return true;
}

// Serves all four Unity formats: the caller passes the matching pair of readiness and show
// methods. The two must belong to the same format, since readiness of one says nothing about
// another.
bool AdsCallingManager::tryUnity(bool (UnityAds::*ready)() const, void (UnityAds::*show)(), const char* format)
{
    auto* unity = unityAdsManger.get();
    if (!unity || !request_.ask(AdNetwork::Unity, "ready?", (unity->*ready)(), "show", "skip", format))
        return false;
    (unity->*show)();
    request_.shown(AdNetwork::Unity);
    return true;
}

// Picks the banner's network. With a priority set, Unity is tried only if it comes first;
// otherwise the turns alternate through bannerAdNum. AdMob is the last resort in each case, as its
// banner gives no answer that could trigger a further fall-back.
void AdsCallingManager::ShowBannerAd()
{
    if (!IdsFoundCheck()) {
        log_info("Banner Ads Can't be shown as ID's don't found");
        refused("ShowBannerAd");
        return;
    }
    auto admobBanner = [this] {
        if (auto* admob = admobAdsManager.get()) {
            // AdMob's banner is asked for without a readiness question: it loads and shows itself.
            request_.step(AdNetwork::AdMob, "", "", "show", "banner");
            admob->ShowBanner();
            request_.shown(AdNetwork::AdMob);
        }
    };
    auto unityBanner = [this] { return tryUnity(&UnityAds::HaveUnityBannerAdd, &UnityAds::ShowBanner, "banner"); };

    auto& counter = engine().globals<AdsCallingManagerGlobals>().bannerAdNum;
    // Lists Unity in the trace only when it will really be asked. With AdMob first, or on AdMob's
    // turn, the expected order is AdMob alone.
    const bool unity_asked = isBannerAdPeriorityMatters ? unityFirst(bannerAdPeriority) : counter == 0;
    const bool owner = begin_request("ShowBannerAd",
        unity_asked ? std::vector<std::string> { "unity", "admob" } : std::vector<std::string> { "admob" });
    if (isBannerAdPeriorityMatters) {
        if (!(unityFirst(bannerAdPeriority) && unityBanner()))
            admobBanner();
    } else if (counter == 0) {
        // Turn 0 tries Unity, then AdMob if Unity has no banner, and sets the counter to 1. Turn 1
        // goes straight to AdMob and sets it back to 0.
        if (!unityBanner())
            admobBanner();
        counter = 1;
    } else {
        admobBanner();
        counter = 0;
    }
    if (owner)
        request_.none("not set up");
}

// Tries both networks for an interstitial and stops at the first that shows one. A configured
// priority fixes the order and leaves staticAdNum alone; without one, the counter chooses who goes
// first.
void AdsCallingManager::ShowStaticAd()
{
    if (!IdsFoundCheck()) {
        log_info("Static Ads Can't be shown as ID's don't found");
        refused("ShowStaticAd");
        return;
    }
    auto admob = [this] { return tryAdmobInterstitial(); };
    auto unity = [this] { return tryUnity(&UnityAds::HaveUnityInterstitialAdd, &UnityAds::ShowInterstitial, "interstitial"); };

    auto& counter = engine().globals<AdsCallingManagerGlobals>().staticAdNum;
    const bool unity_asked_first = isStaticAdPeriorityMatters ? unityFirst(staticAdPeriority) : counter != 0;
    const bool owner = begin_request("ShowStaticAd",
        unity_asked_first ? std::vector<std::string> { "unity", "admob" } : std::vector<std::string> { "admob", "unity" });
    if (isStaticAdPeriorityMatters) {
        if (unityFirst(staticAdPeriority))
            unity() || admob();
        else
            admob() || unity();
    } else {
        const bool admob_first = counter == 0;
        bool shown = false;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("static-tries-first-network-only")) // the fall-back to the other network lost
            shown = admob_first ? admob() : unity();
        else
#endif
            shown = admob_first ? (admob() || unity()) : (unity() || admob());
        // The turn passes on whoever showed the ad, and even if nobody did. With the counter at 0,
        // AdMob not ready and Unity showing, it still becomes 1, so the next request asks Unity
        // first.
        counter = admob_first ? 1 : 0;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("static-counter-kept-when-nothing-shown") && !shown)
            counter = admob_first ? 0 : 1; // the turn passed on only when an ad was shown
#endif
        (void)shown;
    }
    if (owner)
        request_.none("nobody ready");
}

// Only Unity is asked for a video; failing that, the request becomes a static one. ShowStaticAd
// then makes its own id check and, when no static priority is set, also moves staticAdNum.
void AdsCallingManager::ShowVideoAd()
{
    if (!IdsFoundCheck()) {
        log_info("Video Ads Can't be shown as ID's don't found");
        refused("ShowVideoAd");
        return;
    }
    const bool owner = begin_request("ShowVideoAd", { "unity" });
    bool fall_back = true;
#ifdef PITSTOP_PLANTED_FAULTS
    fall_back = !planted_fault("video-without-static-fall-back"); // the fall-back dropped with a refactoring
#endif
    if (!tryUnity(&UnityAds::HaveUnityVideoAdd, &UnityAds::ShowVideoAd, "video") && fall_back)
        ShowStaticAd();
    if (owner)
        request_.none("nobody ready");
}

// Tries both networks for a rewarded ad, then falls back to ShowVideoAd and through it to
// ShowStaticAd. An ad shown by a fall-back may therefore not be a rewarded one.
void AdsCallingManager::ShowRewardedAd()
{
    if (!IdsFoundCheck()) {
        log_info("Rewarded Ads Can't be shown as ID's don't found");
        refused("ShowRewardedAd");
        return;
    }
    auto admob = [this] { return tryAdmobRewarded(); };
    auto unity = [this] { return tryUnity(&UnityAds::HaveUnityRewardedAdd, &UnityAds::ShowRewarded, "rewarded"); };

    auto& g = engine().globals<AdsCallingManagerGlobals>();
    const bool unity_asked_first = isRewardedAdPeriorityMatters ? unityFirst(rewardedAdPeriority) : g.staticAdNum != 0;
    const bool owner = begin_request("ShowRewardedAd",
        unity_asked_first ? std::vector<std::string> { "unity", "admob" } : std::vector<std::string> { "admob", "unity" });
    if (isRewardedAdPeriorityMatters) {
        const bool shown = unityFirst(rewardedAdPeriority) ? (unity() || admob()) : (admob() || unity());
        if (!shown)
            ShowVideoAd();
    } else {
        // The counter is the static requests' one, written after the whole attempt, fall-back included.
        const bool admobFirst = g.staticAdNum == 0;
        // The starting network was fixed before this line, so a fall-back that changes the counter
        // can't affect it.
        const bool shown = admobFirst ? (admob() || unity()) : (unity() || admob());
#ifdef PITSTOP_PLANTED_FAULTS
        if (!shown && planted_fault("rewarded-falls-back-to-static")) { // one fall-back level skipped
            ShowStaticAd();
            g.staticAdNum = admobFirst ? 1 : 0;
            if (owner)
                request_.none("nobody ready");
            return;
        }
#endif
        if (!shown)
            ShowVideoAd();
        // Computed from the saved admobFirst, not from the counter's present value. Starting at 0
        // with nothing ready, the static fall-back may already have set 1; this writes 1 again,
        // where flipping the current value would return it to 0.
        g.staticAdNum = admobFirst ? 1 : 0;
    }
    if (owner)
        request_.none("nobody ready");
}

// Waits five seconds and then looks the adapter up in the engine, so it uses whichever one exists
// by then. It goes directly to AdMob, without the network choice, the counters or the request
// trace.
Task<> AdsCallingManager::loadScreenDisplay()
{
    co_await wait_seconds(5);
    if (auto* admob = engine().find_component<AdmobManager>())
        admob->ShowInterstitial();
}

void AdsCallingManager::register_type(Registry& r)
{
    using M = AdsCallingManager;
    TypeBuilder<M>(r, "AdsCallingManager")
        .field("serverUrlForLinks", &M::serverUrlForLinks)
        .field("admobAdsManager", &M::admobAdsManager)
        .field("unityAdsManger", &M::unityAdsManger)
        .field("adsContainer", &M::adsContainer)
        .field("isBannerAdPeriorityMatters", &M::isBannerAdPeriorityMatters)
        .field("bannerAdPeriority", &M::bannerAdPeriority)
        .field("isStaticAdPeriorityMatters", &M::isStaticAdPeriorityMatters)
        .field("staticAdPeriority", &M::staticAdPeriority)
        .field("isRewardedAdPeriorityMatters", &M::isRewardedAdPeriorityMatters)
        .field("rewardedAdPeriority", &M::rewardedAdPeriority)
        .state("fetchState", &M::fetchState)
        .state("initialAndFinalIndices",
            [](const M& m) {
                // Each entry becomes a pair of start and end index, in scan order.
                Json list = Json::array();
                for (const auto& i : m.initialAndFinalIndices)
                    list.push_back(Json::array({ i.GetStartIndex(), i.GetEndIndex() }));
                return list;
            })
        .state("jsonAdIdsForGames",
            [](const M& m) {
                Json list = Json::array();
                // Copies each view into a string of its own, so the reported state does not depend
                // on the downloaded body.
                for (auto text : m.jsonAdIdsForGames)
                    list.push_back(std::string(text));
                return list;
            })
        .state("IdsFoundCheck", [](const M& m) { return Json(m.IdsFoundCheck()); })
        .op("ShowBannerAd", &M::ShowBannerAd)
        .op("ShowStaticAd", &M::ShowStaticAd)
        .op("ShowVideoAd", &M::ShowVideoAd)
        .op("ShowRewardedAd", &M::ShowRewardedAd)
        .op("loadScreenDisplay", &M::StartLoadScreenDisplay)
        .op("SettingGameAdIdsToDataBase", &M::SettingGameAdIdsToDataBase)
        .op("SettingAdIdsInGame", &M::SettingAdIdsInGame)
        .static_field("bannerAdNum", [](Engine& e) { return Json(e.globals<AdsCallingManagerGlobals>().bannerAdNum); })
        .static_field("staticAdNum", [](Engine& e) { return Json(e.globals<AdsCallingManagerGlobals>().staticAdNum); })
        .static_field("AdsInstance",
            [](Engine& e) { return detail::describe_component(e.globals<AdsCallingManagerGlobals>().AdsInstance); });
}

}
