/*
 * Runs a ping as a task that waits frame by frame, then reports reachability through a callback.
 * CheckInternetConnection guards the start with `busy`, and PingFinished clears it.
 */
#include <pitstop/ads/placement/InternetConnectivityCheck.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void InternetConnectivityCheck::on_create()
{
    // A later probe leaves a live registered one in place.
    auto& instance = engine().globals<ConnectivityGlobals>()._instance;
    if (!instance)
        instance = this;
}

void InternetConnectivityCheck::CheckInternetConnection(Callback callback)
{
    if (busy)
        return;
    busy = true;
    start_task(StartPing(targetAddress, std::move(callback)));
}

void InternetConnectivityCheck::CheckPing(std::string address, Callback callback)
{
    start_task(StartPing(std::move(address), std::move(callback)));
}

Task<> InternetConnectivityCheck::StartPing(std::string address, Callback callback)
{
    auto ping = services().ping->start(address);
    // Time is added per frame, so the wait can overshoot: with a limit of 1 and frames of 0.4 it
    // ends at 1.2.
    while (!ping->done && tempTime < timeOut) {
        tempTime += static_cast<float>(engine().delta_time());
        co_await end_of_frame();
    }
    PingFinished(ping, callback);
}

void InternetConnectivityCheck::PingFinished(PingRequestRef ping, const Callback& callback)
{
    // The state is reset before the callback runs, so the callback may start another probe at
    // once.
    busy = false;
    const float elapsed = tempTime;
    tempTime = 0;
    // Time is tested first, so a late reply counts as offline. Within the limit, 119 ms passes and
    // 120 does not.
    if (elapsed >= timeOut)
        callback(false, ping);
    else if (ping->time_ms > kSlowestReplyMs)
        callback(false, ping);
    else
        callback(true, ping);
}

void InternetConnectivityCheck::register_type(Registry& r)
{
    TypeBuilder<InternetConnectivityCheck>(r, "InternetConnectivityCheck")
        .field("targetAddress", &InternetConnectivityCheck::targetAddress)
        .field("timeOut", &InternetConnectivityCheck::timeOut)
        .state("tempTime", &InternetConnectivityCheck::tempTime)
        .state("busy", &InternetConnectivityCheck::busy)
        .static_field("_instance", [](Engine& e) {
            auto* probe = e.globals<ConnectivityGlobals>()._instance.get();
            return probe ? Json(probe->object().path()) : Json(nullptr);
        });
}

}
