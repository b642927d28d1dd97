#pragma once
// ICMP echo. A ping starts at once and is polled; `time_ms` is the round trip in whole milliseconds,
// -1 while no reply has come (a lost ping never becomes done).

#include <memory>
#include <string_view>

namespace pitstop {

class PingRequest {
public:
    bool done = false;
    int time_ms = -1;
};
using PingRequestRef = std::shared_ptr<PingRequest>;

class Ping {
public:
    virtual ~Ping() = default;
    virtual PingRequestRef start(std::string_view ipv4_address) = 0;
    virtual void step() = 0; // called once per frame, with the HTTP step
};

}
