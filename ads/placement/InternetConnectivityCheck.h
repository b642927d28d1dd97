#pragma once
// The connectivity probe of the placement callers: a ping to a public DNS resolver that counts as online
// only when it is answered within `timeOut` seconds of game clock and in at most 119 ms. One probe runs
// at a time; a request made while one is under way is dropped and its callback never runs.
//
//   auto* probe = engine().globals<ConnectivityGlobals>()._instance.get();
//   if (probe)
//       probe->CheckInternetConnection(while_alive([this](bool online, PingRequestRef) { ... }));
//
// The first probe created (or the first after the registered one was removed) becomes `_instance`.

#include <pitstop/engine/Component.h>
#include <pitstop/services/Ping.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Task.h>
#include <pitstop/engine/Forward.h>

#include <functional>
#include <string>

namespace pitstop {

class InternetConnectivityCheck;

// Class-wide fields, one copy per app run.
struct ConnectivityGlobals {
    Ref<InternetConnectivityCheck> _instance;
};

class InternetConnectivityCheck : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    using Callback = std::function<void(bool reachable, PingRequestRef ping)>;
    static constexpr int kSlowestReplyMs = 119;

    std::string targetAddress = "8.8.8.8"; // a public DNS resolver that answers pings
    float timeOut = 1;                      // seconds of game clock
    float tempTime = 0;                     // waiting time of the probe under way
    bool busy = false;

    void on_create() override;

    void CheckInternetConnection(Callback callback);
    // Probes another address, without the one-at-a-time test.
    void CheckPing(std::string address, Callback callback);

private:
    Task<> StartPing(std::string address, Callback callback);
    void PingFinished(PingRequestRef ping, const Callback& callback);
};

}
