#pragma once
// Shows an interstitial at one of the game's placements. Put one on each placement panel (main menu,
// car selection, pause, game end) and set `adLocation`; every time the panel is enabled the flow runs:
//
//   A  a loading panel (with "AdsShow" set and the device online); pause offline stops game time instead
//   B  0.3 s later a ping through `InternetConnectivityCheck`
//   C  a probe that answers no removes the loading panel
//   D  the placement's rules, with "AdsShow" and `adsCount` keeping ads from a new player
//   E  the main-menu, selection and pause placements ask the networks in a fixed order
//   F  the game end walks the remote order `AdPriority0` to `AdPriority3` of `AdsIds_GT`
//
// Errors raised by a network call are caught here: the loading panel goes and the error is logged.
// Each run is one request of the trace, labelled with the placement.
// Main thread only.

#include <pitstop/ads/placement/AdLocation.h>
#include <pitstop/engine/Component.h>
#include <pitstop/services/Ping.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/services/Trace.h>
#include <pitstop/engine/Forward.h>

#include <exception>
#include <string_view>

namespace pitstop {

class AdsCallerGT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr double kProbeDelay = 0.3;

    ObjectRef AdLoadingPannel;                   // template of the loading panel
    AdLocation adLocation = AdLocation::MainMenu;
    int count = 0;                               // the walk's position
    bool isMainMenuEnd = false;
    bool isMainMenuStart = false;
    bool isGameLoopEnd = false;
    bool isStatic = false;
    ObjectRef AdloadP;                           // the loading panel this caller shows now

    void on_enable() override;
    // The panel's object goes (the scene is left) while the flow still waits for its probe: the request
    // ends "scene left", as the probe's timed call and answer die with the object.
    void on_remove() override;

    void WaitToAdLoad();
    void InternetResponce(bool reachable, PingRequestRef ping);
    void AdsCall();
    int AdsShowInitialFlag() const;

    void ShowMainMenuAd();
    void ShowSelectionAd();
    void ShowPauseAd();
    void ShowGameEndAd();

    void AdSequence();
    void AdCallMnager(int network);
    void ChartBoostInterstitalGameLoopEnd();
    void ChartBoostInterstitalStatic();
    void ChartBoostInterstitalMainMenuEnd();
    void ChartBoostInterstitalMainMenuStart();
    void AdmobInterstitail();
    void UnityInterstitail();
    void ApplovinInterstial();

private:
    bool online() const;
    void remove_panel();
    void set_flags(bool mainMenuEnd, bool gameLoopEnd, bool isStaticFlag);
    bool chartboost_then_admob(std::string_view location);
    void pause_order(bool remove_panels);
    void chartboost_step(std::string_view location);
    void next_position();
    void walk_error(const std::exception& e);
    void order_error(const std::exception& e, bool remove_panels);
    // The trace's request of this run; a show operation called on its own starts one of its own.
    RequestTrace& placement_request(std::vector<std::string> order);

    void walk_slot();

    RequestTrace request_;
    bool walking_ = false;
};

}
