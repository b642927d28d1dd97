/*
 * Runs the ad flow of one placement panel, from the moment it is enabled to an outcome in the
 * trace. on_enable opens a request and schedules WaitToAdLoad; the connectivity probe answers
 * through InternetResponce, and AdsCall then picks a fixed network order or the walk over the
 * remote priorities. The stored AdsShow flag and the shared adsCount decide whether a visit may
 * show an ad, while `count` remembers where the walk stands between visits. Several paths report a
 * closing outcome after an earlier one, so the code relies on the first outcome given to request_
 * being the one that counts.
 */
#include <pitstop/ads/placement/AdsCallerGT.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/ads/placement/AdMob_GT.h>
#include <pitstop/ads/placement/AdsIds_GT.h>
#include <pitstop/ads/placement/InternetConnectivityCheck.h>
#include <pitstop/services/ads/AppLovinSdk.h>
#include <pitstop/services/ads/ChartboostSdk.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/services/ads/UnityAdsSdk.h>
#include <pitstop/engine/Registry.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace pitstop {

namespace {

// Stored flag: 0 when never written, set to 1 at the end of a game by AdsCall.
constexpr const char* kAdsShowKey = "AdsShow";
constexpr const char* kFormat = "interstitial";

// The walk's slot numbers: 0 Chartboost, 1 AdMob, 2 Unity Ads, 3 AppLovin; anything else ends the walk.
std::vector<std::string> walk_order(const AdsIdsGlobals& g, int from)
{
    std::vector<std::string> order;
    const int slots[] = { g.AdPriority0, g.AdPriority1, g.AdPriority2, g.AdPriority3 };
    // Starts at the walk's position, so a `from` of 4 gives an empty order. With priorities 1, 3,
    // 7, 0 and `from` 0 the result is AdMob, AppLovin: the 7 ends the list and the final 0 is not
    // reached.
    for (int i = std::max(from, 0); i < 4; ++i) {
        switch (slots[i]) {
        case 0: order.emplace_back(network_word(AdNetwork::Chartboost)); break;
        case 1: order.emplace_back(network_word(AdNetwork::AdMob)); break;
        case 2: order.emplace_back(network_word(AdNetwork::Unity)); break;
        case 3: order.emplace_back(network_word(AdNetwork::AppLovin)); break;
        default: return order;
        }
    }
    return order;
}

// Takes the trace label from the registered enum names, so a renamed member changes the label too;
// a value outside the enumeration gives "?".
std::string label(AdLocation location)
{
    for (const auto& member : enum_members(location))
        if (member.value == location)
            return std::string(member.name);
    return "?";
}

// These lists only tell the trace which networks to expect. The asking itself is coded in
// chartboost_then_admob, pause_order and ShowGameEndAd, so a change of order there has to be
// repeated here.
const std::vector<std::string> kChartboostThenAdmob { "chartboost", "admob" };
const std::vector<std::string> kPauseOrder { "unity", "applovin", "admob" };
const std::vector<std::string> kGameEndOrder { "chartboost", "unity", "applovin", "admob" };

// "kind: message" of an error, the kind in its source spelling.
std::string describe(const std::exception& e)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used. A std::runtime_error with the text "no fill" becomes
    // "std::runtime_error: no fill".
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return std::string(status == 0 && name ? name.get() : typeid(e).name()) + ": " + e.what();
}

}

// Asks the engine's own reachability and sends nothing; the probe later tests whether the
// connection really works.
bool AdsCallerGT::online() const { return engine().reachability() != Reachability::NotReachable; }

int AdsCallerGT::AdsShowInitialFlag() const
{
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("ads-show-kept-for-the-run")) // a class-wide copy standing in for the stored flag
        return engine().globals<AdsIdsGlobals>().AdPriority4 == -1 ? 1 : 0;
#endif
    // A missing key reads as 0, so a new player counts as not yet allowed ads.
    return services().prefs->get_int(kAdsShowKey, 0);
}

void AdsCallerGT::remove_panel()
{
    // Some paths come here twice, such as a selection ad that removes the panel and then returns
    // to AdsCall. That depends on get() giving null when there is no panel, as it also must for a
    // visit that never made one.
    if (auto* panel = AdloadP.get())
        engine().remove(*panel);
}

// Chooses which Chartboost location the walk uses. The fixed orders name their location themselves
// and do not read these flags.
void AdsCallerGT::set_flags(bool mainMenuEnd, bool gameLoopEnd, bool isStaticFlag)
{
    isMainMenuEnd = mainMenuEnd;
    isMainMenuStart = false;
    isGameLoopEnd = gameLoopEnd;
    isStatic = isStaticFlag;
}

// ---- A to D: the placement flow ----------------------------------------------------------------------

RequestTrace& AdsCallerGT::placement_request(std::vector<std::string> order)
{
    // Normally the request opened by on_enable is still open and is kept. A new one begins when a
    // show operation is called on its own, or when the flow's request has already been closed.
    if (!request_.open())
        request_ = RequestTrace::begin(services().trace, label(adLocation), AdSystem::Placement);
    request_.set_order(std::move(order));
    return request_;
}

void AdsCallerGT::on_enable()
{
    // A panel hidden and shown again before its flow reached an outcome starts a new flow; the old request
    // would otherwise stay open for ever, as the flows from here on answer the new one.
    if (request_.open())
        request_.none("shown again");
    request_ = RequestTrace::begin(services().trace, label(adLocation), AdSystem::Placement);
    // Without the flag there is no loading panel and no stop of game time, yet the probe is still
    // scheduled, because AdsCall has counters to update.
    if (AdsShowInitialFlag() >= 1) {
        const auto adsCount = engine().globals<AdsIdsGlobals>().adsCount;
        // The main menu also needs adsCount to be at least 1: with 0, AdsCall will show no ad on
        // this visit, so a loading panel would announce nothing.
        if ((adLocation != AdLocation::MainMenu || adsCount >= 1) && online()) {
            if (auto* panel = AdLoadingPannel.get())
                AdloadP = engine().instantiate(*panel);
            else
                log_error("AdsCallerGT on " + object().name() + " has no loading panel template");
        }
        if (adLocation == AdLocation::Pause && !online())
            engine().set_time_scale(0);
    }
    // Scheduled even when offline, as WaitToAdLoad is what closes the request in that case.
    schedule(&AdsCallerGT::WaitToAdLoad, kProbeDelay);
}

void AdsCallerGT::on_remove() { request_.none("scene left"); }

void AdsCallerGT::WaitToAdLoad()
{
    // Asked again because the connection may have changed during the delay since on_enable.
    if (!online()) {
        request_.none("offline");
        return;
    }
    auto* probe = engine().globals<ConnectivityGlobals>()._instance.get();
    if (!probe) {
        log_error("AdsCallerGT on " + object().name() + " finds no InternetConnectivityCheck");
        request_.none("not set up");
        return;
    }
    // The probe drops a check asked while another is under way, and its answer never comes: this flow ends
    // here, and so does its request.
    if (probe->busy)
        request_.none("probe busy");
    // while_alive ties the callback to this component, so the captured `this` is not used once the
    // object is gone; on_remove has closed the request by then.
    probe->CheckInternetConnection(
        while_alive([this](bool reachable, PingRequestRef ping) { InternetResponce(reachable, std::move(ping)); }));
}

void AdsCallerGT::InternetResponce(bool reachable, PingRequestRef)
{
    if (reachable) {
        // AdsCall has to run first. If it reached a show method, that method has already given the
        // outcome, so "held back" counts only when AdsCall returned without asking any network.
        AdsCall();
        // The placement's rules kept this visit ad-free.
        request_.none("held back");
    } else {
        // The placement's rules do not run here, so neither adsCount nor the stored flag changes
        // after a failed probe.
        remove_panel();
        request_.none("probe failed");
    }
}

void AdsCallerGT::AdsCall()
{
    // A reference into the shared globals, so one panel's visit affects the decisions of the
    // others.
    auto& adsCount = engine().globals<AdsIdsGlobals>().adsCount;
    switch (adLocation) {
    case AdLocation::MainMenu:
        // The first main-menu visit of a run stays ad-free; the panel is left to its own removal.
        if (AdsShowInitialFlag() < 1)
            return;
        set_flags(true, false, false);
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("first-menu-visit-shows")) // the run's first visit counted as a later one
            adsCount = std::max(adsCount, 1);
#endif
        // With AdsShow at 1 and adsCount at 0, this visit only raises adsCount to 1; the next
        // main-menu visit finds 1 and asks the networks.
        if (adsCount >= 1) {
            ShowMainMenuAd();
            return;
        }
        adsCount = 1;
        return;
    case AdLocation::Selection:
        if (AdsShowInitialFlag() >= 1) {
            // Counted before the networks are asked and whether or not one shows, so a selection
            // visit alone is enough to let the next main-menu visit show an ad.
            ++adsCount;
            ShowSelectionAd();
        }
        remove_panel();
        return;
    case AdLocation::Pause:
        if (AdsShowInitialFlag() >= 1) {
            // Unlike the selection, a pause does not normally raise adsCount.
            set_flags(false, false, true);
#ifdef PITSTOP_PLANTED_FAULTS
            if (planted_fault("pause-counts-visit")) // counted like the selection's visit
                ++adsCount;
#endif
            ShowPauseAd();
        }
        remove_panel();
        return;
    case AdLocation::GameEnd:
        // Either condition is enough. A new player with both at 0 finishes the first game without
        // an ad.
        if (adsCount >= 1 || AdsShowInitialFlag() >= 1) {
            set_flags(false, true, false);
            AdSequence();
        }
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("ads-show-kept-for-the-run")) {
            engine().globals<AdsIdsGlobals>().AdPriority4 = -1;
            ++engine().globals<AdsIdsGlobals>().adsCount;
            remove_panel();
            return;
        }
#endif
        (void)services().prefs->set_int(kAdsShowKey, 1);
        // Raised whether or not an ad was shown. After a first game both values go from 0 to 1, so
        // the next main-menu visit passes both of its checks.
        ++engine().globals<AdsIdsGlobals>().adsCount;
        remove_panel();
        return;
    }
}

// ---- E: the fixed orders -----------------------------------------------------------------------------

void AdsCallerGT::order_error(const std::exception& e, bool remove_panels)
{
    // The fixed orders that manage the loading panel pass true; ShowGameEndAd passes false and
    // leaves the panel alone.
    if (remove_panels)
        remove_panel();
    log_error(describe(e));
    request_.none(describe(e));
}

// Returns true only when Chartboost showed. A shown AdMob interstitial also returns false, so
// false does not mean that nothing was shown.
bool AdsCallerGT::chartboost_then_admob(std::string_view location)
{
    auto& cb = *services().chartboost;
    const bool promotion = engine().globals<AdsIdsGlobals>().CB_Promotion;
    // With CB_Promotion off, the && stops before has_interstitial and ask, so Chartboost is
    // neither queried nor traced and AdMob comes first.
    if (promotion && request_.ask(AdNetwork::Chartboost, "cached?", cb.has_interstitial(location), "show", "cache", kFormat)) {
        cb.show_interstitial(location);
        request_.shown(AdNetwork::Chartboost);
        remove_panel();
        return true;
    }
    if (promotion) {
        // Nothing was cached, so this prepares one for a later visit while the present visit goes
        // on to AdMob.
        cb.cache_interstitial(location);
        remove_panel();
    }
    if (request_.ask(AdNetwork::AdMob, "ready?", AdMob_GT::IsInterstitialReady(engine()), "show", AdMob_GT::NotReadyAction(engine()), kFormat)) {
        AdMob_GT::ShowInterstitial(engine());
        request_.shown(AdNetwork::AdMob);
        remove_panel();
    }
    return false;
}

// Asks Unity, AppLovin and AdMob in turn and stops at the first that shows. ShowGameEndAd reuses
// it after Chartboost, with remove_panels false.
void AdsCallerGT::pause_order(bool remove_panels)
{
    auto& unity = *services().unity;
    auto& lovin = *services().applovin;
#ifdef PITSTOP_PLANTED_FAULTS
    // Both answers read up front: one that changes while Unity is asked is missed.
    const bool lovin_ready_before = lovin.has_preloaded_interstitial();
#endif
    bool unity_ready = unity.is_ready();
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("pause-asks-video-placement"))
        unity_ready = unity.is_ready("video"); // another placement's readiness asked for the default one
#endif
    if (request_.ask(AdNetwork::Unity, "ready?", unity_ready, "show", "skip", kFormat)) {
        if (remove_panels)
            remove_panel();
        unity.show();
        request_.shown(AdNetwork::Unity);
        return;
    }
    bool ask_applovin = true;
#ifdef PITSTOP_PLANTED_FAULTS
    ask_applovin = !planted_fault("pause-never-asks-applovin"); // the step lost when the order was edited
#endif
    // Read only after Unity has answered, so a change in the meantime is still seen.
    bool lovin_ready = lovin.has_preloaded_interstitial();
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("pause-readiness-read-up-front"))
        lovin_ready = lovin_ready_before;
#endif
    if (ask_applovin && request_.ask(AdNetwork::AppLovin, "ready?", lovin_ready, "show", "load", kFormat)) {
        if (remove_panels)
            remove_panel();
        lovin.show_interstitial();
        request_.shown(AdNetwork::AppLovin);
        return;
    }
    // Reached only when AppLovin did not show; it matches the "load" action given to ask. AdMob
    // needs no such call, since its readiness question starts the load itself.
    lovin.preload_interstitial();
    if (request_.ask(AdNetwork::AdMob, "ready?", AdMob_GT::IsInterstitialReady(engine()), "show", AdMob_GT::NotReadyAction(engine()), kFormat)) {
        if (remove_panels)
            remove_panel();
        AdMob_GT::ShowInterstitial(engine());
        request_.shown(AdNetwork::AdMob);
    }
}

void AdsCallerGT::ShowMainMenuAd()
{
    // Comes before any ask, so that the questions land in an open request that already has its
    // order.
    placement_request(kChartboostThenAdmob);
    try {
        if (!chartboost_then_admob("MainMenuEnd"))
            log_error("MainMenu");
    } catch (const std::exception& e) {
        order_error(e, true);
    }
    // Runs on every path, also after a shown ad or an error; it is the outcome only when none was
    // given before.
    request_.none("nobody ready");
}

void AdsCallerGT::ShowSelectionAd()
{
    placement_request(kChartboostThenAdmob);
    try {
        // The result is ignored here, whereas the main menu logs an error when Chartboost did not
        // show.
        chartboost_then_admob("Static");
    } catch (const std::exception& e) {
        order_error(e, true);
    }
    request_.none("nobody ready");
}

void AdsCallerGT::ShowPauseAd()
{
    placement_request(kPauseOrder);
    try {
        pause_order(true);
    } catch (const std::exception& e) {
        order_error(e, true);
    }
    request_.none("nobody ready");
}

// The fixed-order version for the game end, offered as an operation of its own; AdsCall uses
// AdSequence instead. It does not touch the loading panel.
void AdsCallerGT::ShowGameEndAd()
{
    placement_request(kGameEndOrder);
    try {
        auto& cb = *services().chartboost;
        const bool promotion = engine().globals<AdsIdsGlobals>().CB_Promotion;
        if (promotion && request_.ask(AdNetwork::Chartboost, "cached?", cb.has_interstitial("GameLoopEnd"), "show", "cache", kFormat)) {
            cb.show_interstitial("GameLoopEnd");
            request_.shown(AdNetwork::Chartboost);
            return;
        }
        if (promotion)
            cb.cache_interstitial("GameLoopEnd");
        pause_order(false);
    } catch (const std::exception& e) {
        order_error(e, false);
    }
    request_.none("nobody ready");
}

// ---- F: the walk over the remote order ---------------------------------------------------------------
// Each step that finds its network not ready moves `count` on and asks the next slot; a step that shows
// puts `count` back to 0. The walk starts wherever `count` stands, so a walk that found nothing (count 4)
// leaves every later walk of this caller empty.

void AdsCallerGT::walk_error(const std::exception& e)
{
    // Records only the message, where order_error also names the kind. `count` keeps its value:
    // after an error at slot 1 the next walk begins at slot 1 again.
    remove_panel();
    log_error(e.what());
    request_.none(e.what());
}

void AdsCallerGT::AdSequence()
{
    // The walk calls itself for each slot: only its outermost step opens and closes the request.
    const bool outermost = !walking_;
    if (outermost) {
        // The order is worked out from `count` before the first step moves it, so the trace lists
        // the slots this walk can still reach.
        placement_request(walk_order(engine().globals<AdsIdsGlobals>(), count));
        walking_ = true;
    }
    walk_slot();
    if (outermost) {
        // Reached after a network error too, because walk_slot catches it; a flag left true would
        // keep later walks from opening a request.
        walking_ = false;
        request_.none("nobody ready");
    }
}

void AdsCallerGT::walk_slot()
{
    try {
        const auto& order = engine().globals<AdsIdsGlobals>();
        // Suppose slot 0 names Unity and slot 1 AdMob. If Unity is not ready, `count` becomes 1
        // and AdSequence calls back in here; if AdMob then shows, `count` returns to 0 and the
        // nested calls unwind.
        switch (count) {
        case 0: AdCallMnager(order.AdPriority0); break;
        case 1: AdCallMnager(order.AdPriority1); break;
        case 2:
#ifdef PITSTOP_PLANTED_FAULTS
            if (planted_fault("walk-third-slot-reads-second")) { // a copied line left unedited
                AdCallMnager(order.AdPriority1);
                break;
            }
#endif
            AdCallMnager(order.AdPriority2);
            break;
        case 3: AdCallMnager(order.AdPriority3); break;
        default: break;
        }
    } catch (const std::exception& e) {
        walk_error(e);
    }
}

void AdsCallerGT::AdCallMnager(int network)
{
    try {
        // `network` is the value stored in a slot, not the slot's position. A Chartboost slot with
        // no placement flag set neither shows nor moves on, so the walk stops there.
        switch (network) {
        case 0:
            if (isMainMenuStart)
                ChartBoostInterstitalMainMenuEnd();
            else if (isGameLoopEnd)
                ChartBoostInterstitalGameLoopEnd();
            else if (isStatic)
                ChartBoostInterstitalStatic();
            break;
        case 1: AdmobInterstitail(); break;
        case 2: UnityInterstitail(); break;
        case 3: ApplovinInterstial(); break;
        default: break; // no network: the walk ends at this position
        }
    } catch (const std::exception& e) {
        walk_error(e);
    }
}

void AdsCallerGT::next_position()
{
    // Bounds the recursion: from 3 the count goes to 4, the nested AdSequence finds no slot, and
    // nothing raises it further.
    if (count <= 3) {
        ++count;
        AdSequence();
    }
}

void AdsCallerGT::chartboost_step(std::string_view location)
{
    auto& cb = *services().chartboost;
    // With CB_Promotion off, the slot is passed over without a trace entry. Unlike
    // chartboost_then_admob, a miss starts no caching, hence the "skip" action.
    if (engine().globals<AdsIdsGlobals>().CB_Promotion
        && request_.ask(AdNetwork::Chartboost, "cached?", cb.has_interstitial(location), "show", "skip", kFormat)) {
        cb.show_interstitial(location);
        request_.shown(AdNetwork::Chartboost);
        count = 0;
        return;
    }
    next_position();
}

// Each binds one Chartboost location to an operation name. Called outside a walk, a step that
// finds nothing makes next_position's AdSequence the outermost one, which then handles the request
// for the remaining slots.
void AdsCallerGT::ChartBoostInterstitalGameLoopEnd() { chartboost_step("GameLoopEnd"); }
void AdsCallerGT::ChartBoostInterstitalStatic() { chartboost_step("Static"); }
void AdsCallerGT::ChartBoostInterstitalMainMenuEnd() { chartboost_step("MainMenuEnd"); }
void AdsCallerGT::ChartBoostInterstitalMainMenuStart() { chartboost_step("MainMenuStart"); }

void AdsCallerGT::AdmobInterstitail()
{
    try {
        // The readiness question has already started a new load when it answers no, so the walk
        // can go straight on.
        if (request_.ask(AdNetwork::AdMob, "ready?", AdMob_GT::IsInterstitialReady(engine()), "show", AdMob_GT::NotReadyAction(engine()), kFormat)) {
            AdMob_GT::ShowInterstitial(engine());
            request_.shown(AdNetwork::AdMob);
            count = 0;
            return;
        }
        next_position();
    } catch (const std::exception& e) {
        // Caught at the step itself, so the callers above return normally and the walk goes no
        // further.
        walk_error(e);
    }
}

void AdsCallerGT::UnityInterstitail()
{
    try {
        auto& unity = *services().unity;
        // Nothing is loaded on a miss; the walk just moves to the next slot.
        if (request_.ask(AdNetwork::Unity, "ready?", unity.is_ready(), "show", "skip", kFormat)) {
            unity.show();
            request_.shown(AdNetwork::Unity);
            count = 0;
            return;
        }
        next_position();
    } catch (const std::exception& e) {
        walk_error(e);
    }
}

void AdsCallerGT::ApplovinInterstial()
{
    try {
        auto& lovin = *services().applovin;
        if (request_.ask(AdNetwork::AppLovin, "ready?", lovin.has_preloaded_interstitial(), "show", "load", kFormat)) {
            lovin.show_interstitial();
            request_.shown(AdNetwork::AppLovin);
            count = 0;
            return;
        }
        // Has to precede next_position, which runs the rest of the walk before it returns; the
        // preloaded ad is for a later visit.
        lovin.preload_interstitial();
        next_position();
    } catch (const std::exception& e) {
        walk_error(e);
    }
}

void AdsCallerGT::register_type(Registry& r)
{
    // The strings are the registered names and are independent of the C++ names, so renaming a
    // member should leave its string, odd spelling included, as it is. request_ and walking_ are
    // not registered.
    TypeBuilder<AdsCallerGT>(r, "AdsCallerGT")
        .field("AdLoadingPannel", &AdsCallerGT::AdLoadingPannel)
        .field("adLocation", &AdsCallerGT::adLocation)
        .state("count", &AdsCallerGT::count)
        .state("isMainMenuEnd", &AdsCallerGT::isMainMenuEnd)
        .state("isMainMenuStart", &AdsCallerGT::isMainMenuStart)
        .state("isGameLoopEnd", &AdsCallerGT::isGameLoopEnd)
        .state("isStatic", &AdsCallerGT::isStatic)
        .state("AdloadP", &AdsCallerGT::AdloadP)
        .op("WaitToAdLoad", &AdsCallerGT::WaitToAdLoad)
        .op("ShowMainMenuAd", &AdsCallerGT::ShowMainMenuAd)
        .op("ShowSelectionAd", &AdsCallerGT::ShowSelectionAd)
        .op("ShowPauseAd", &AdsCallerGT::ShowPauseAd)
        .op("ShowGameEndAd", &AdsCallerGT::ShowGameEndAd)
        .op("AdSequence", &AdsCallerGT::AdSequence)
        .op("AdCallMnager", &AdsCallerGT::AdCallMnager)
        .op("ChartBoostInterstitalGameLoopEnd", &AdsCallerGT::ChartBoostInterstitalGameLoopEnd)
        .op("ChartBoostInterstitalStatic", &AdsCallerGT::ChartBoostInterstitalStatic)
        .op("ChartBoostInterstitalMainMenuEnd", &AdsCallerGT::ChartBoostInterstitalMainMenuEnd)
        .op("ChartBoostInterstitalMainMenuStart", &AdsCallerGT::ChartBoostInterstitalMainMenuStart)
        .op("AdmobInterstitail", &AdsCallerGT::AdmobInterstitail)
        .op("UnityInterstitail", &AdsCallerGT::UnityInterstitail)
        .op("ApplovinInterstial", &AdsCallerGT::ApplovinInterstial);
}

}
