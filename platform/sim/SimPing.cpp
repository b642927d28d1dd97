/*
 * Turns each ping into a due time on the supplied clock, and completes it from step once that time
 * is reached.
 */
#include <pitstop/platform/sim/SimPing.h>

#include <arpa/inet.h>
#include <string>

namespace pitstop {

SimPing::SimPing()
    : clock_([] { return 0.0; })
{
}

PingRequestRef SimPing::start(std::string_view ipv4_address)
{
    auto request = std::make_shared<PingRequest>();
    ++started_;
    in_addr address;
    std::string text(ipv4_address);
    // The reply time is copied, so a later set_reply leaves this ping alone: 120 ms started at 2.0
    // is due at 2.12.
    if (reply_ms_ && inet_pton(AF_INET, text.c_str(), &address) == 1)
        pending_.push_back(Pending { request, clock_() + *reply_ms_ / 1000.0, *reply_ms_ });
    return request;
}

void SimPing::step()
{
    double now = clock_();
    std::erase_if(pending_, [now](const Pending& p) {
        // Frame times are sums of frame steps: allow for rounding at the boundary.
        if (now + 1e-9 < p.due)
            return false;
        p.request->time_ms = p.ms;
        p.request->done = true;
        return true;
    });
}

}
