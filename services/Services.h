#pragma once
// The platform services the runtime injects into every component. The runner, the demo and the tests
// choose the implementations in one place; components see only these interfaces. Everything here
// outlives an app restart: it is the device and the outside world.

#include <pitstop/base/Forward.h>
#include <pitstop/services/Forward.h>

#include <string>

namespace pitstop {

// The ad SDKs' interfaces live a layer up (services/ads), so they are named here by hand.
class AdMobSdk;
class UnityAdsSdk;
class AppLovinSdk;
class ChartboostSdk;
class GameServices;

enum class Reachability { NotReachable, CarrierData, LocalNetwork };

struct Device {
    std::string app_id = "com.example.racer";
    Reachability reachability = Reachability::LocalNetwork;
    int screen_width = 1280;
    int screen_height = 720;
};

struct Services {
    Device* device = nullptr;
    PrefStore* prefs = nullptr;
    Http* http = nullptr;
    DataFolder* files = nullptr;
    Ping* ping = nullptr;
    RemoteSettings* remote = nullptr;
    Random* random = nullptr;
    UrlOpener* opener = nullptr;
    AdMobSdk* admob = nullptr;
    UnityAdsSdk* unity = nullptr;
    AppLovinSdk* applovin = nullptr;
    ChartboostSdk* chartboost = nullptr;
    GameServices* games = nullptr;
    Trace* trace = nullptr; // the structured record beside the log; may be null where nobody reads it
};

}
