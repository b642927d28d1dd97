#pragma once
// The scenario's ping: every ping gets the answer set last, in unscaled time.
//
//   SimPing ping;
//   ping.set_clock([&] { return engine.unscaled_time(); });
//   ping.set_reply(120);          // later pings answer after 120 ms
//   ping.set_reply(std::nullopt); // later pings are lost (never done)
//
// A ping started at t is done at the first step() at or after t + ms / 1000, with time_ms = ms. Before any
// set_reply a ping answers after 30 ms. An address that is not a dotted IPv4 address is never answered,
// as on the desktop. Without set_clock the clock stands at 0.

#include <pitstop/services/Ping.h>

#include <functional>
#include <optional>
#include <vector>

namespace pitstop {

class SimPing : public Ping {
public:
    SimPing();

    void set_reply(std::optional<int> ms) { reply_ms_ = ms; }
    void set_clock(std::function<double()> unscaled_now) { clock_ = std::move(unscaled_now); }

    PingRequestRef start(std::string_view ipv4_address) override;
    void step() override;

    int started() const { return started_; } // pings started so far

private:
    struct Pending {
        PingRequestRef request;
        double due = 0;
        int ms = 0;
    };
    std::optional<int> reply_ms_ = 30;
    std::function<double()> clock_;
    std::vector<Pending> pending_;
    int started_ = 0;
};

}
