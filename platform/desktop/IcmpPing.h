#pragma once
// ICMP echo to an IPv4 address, polled once per frame.
//
//   IcmpPing ping;
//   auto request = ping.start("8.8.8.8");
//   ... each frame: ping.step(); if (request->done) use(request->time_ms);
//
// Each ping has its own non-blocking socket: an unprivileged ICMP datagram socket where the system allows
// it (net.ipv4.ping_group_range), a raw socket otherwise (root). The round trip is measured on the steady
// clock and reported in whole milliseconds, rounded down. A ping that cannot be sent (a bad address, no
// socket) or gets no reply is never done; its socket is closed after `give_up` seconds.

#include <pitstop/services/Ping.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace pitstop {

class IcmpPing : public Ping {
public:
    explicit IcmpPing(double give_up = 10);
    ~IcmpPing() override;
    IcmpPing(const IcmpPing&) = delete;
    IcmpPing& operator=(const IcmpPing&) = delete;

    PingRequestRef start(std::string_view ipv4_address) override;
    void step() override;

private:
    struct Pending {
        PingRequestRef request;
        int fd = -1;
        bool raw = false;
        std::uint16_t id = 0;
        std::uint16_t sequence = 0;
        std::chrono::steady_clock::time_point sent;
    };
    bool receive(Pending& pending);

    double give_up_;
    std::uint16_t next_sequence_ = 1;
    std::vector<Pending> pending_;
};

}
