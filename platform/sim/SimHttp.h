#pragma once
// The scenario's HTTP client and server in one: a GET of an address under base_url() is answered from the
// route table, in unscaled time, when step() runs; nothing touches the network.
//
//   SimHttp http;
//   http.set_clock([&] { return engine.unscaled_time(); });
//   http.serve("/ads.json", SimRoute { .body = text });
//   auto request = http.get(http.base_url() + "/ads.json?v=2"); // done at the next step()
//
// - The path is the part after base_url() up to "?" or "#" ("/" when empty); the query does not take part
//   in matching, and the GET counts under its path.
// - The route in force when the request is made answers it. A path without a route answers 404.
// - A request is done at the first step() at or after its start + `after` (a negative `after`: the next
//   step), or when it fails as below.
// - Status 400 or more is an HTTP error whose text is the status line; the body is kept as received.
// - The transport faults fail as the real client fails, with its texts: Reset "Failure when receiving data
//   from the peer", Truncate "Transferred a partial file", Stall "Timeout was reached" at the stall time-out
//   after its last byte; Drip ends once its last byte is due, or fails at the deadline (set_timeouts) with
//   transfer_deadline_error's text. Error (the simulation's own) fails with the route's text. A scenario's
//   own timings stand: an answer `after` N seconds comes after N seconds, and Hang never completes (the real
//   client gives up on a silent server at its stall time-out).
// - An address outside base_url() fails as a network error with the text curl gives: "Could not resolve
//   host: NAME" for a named host, "Couldn't connect to server" for a numeric one or localhost,
//   "Unsupported protocol" for a scheme other than http and https, and "URL using bad/illegal format or
//   missing URL" for text that is no address.
// Without set_clock the clock stands at 0, so only routes without a positive `after` complete.

#include <pitstop/services/Http.h>
#include <pitstop/platform/sim/SimRoute.h>

#include <functional>
#include <map>
#include <vector>

namespace pitstop {

class SimHttp : public Http, public RouteServer {
public:
    explicit SimHttp(std::string base_url = "http://127.0.0.1:8080");

    void set_clock(std::function<double()> unscaled_now) { clock_ = std::move(unscaled_now); }
    // The real client's limits, in unscaled seconds: a stalled transfer fails `stall` seconds after its last
    // byte, a dripping one `deadline` seconds after it started.
    void set_timeouts(double stall, double deadline)
    {
        stall_timeout_ = stall;
        deadline_ = deadline;
    }

    HttpRequestRef get(std::string_view url) override;
    void step() override;
    void cancel_all() override { pending_.clear(); }

    void serve(std::string path, SimRoute route) override;
    int requests(std::string_view path) const override;
    std::string base_url() const override { return base_url_; }

    std::size_t in_flight() const { return pending_.size(); }

private:
    struct Pending {
        HttpRequestRef request;
        SimRoute route;
        double due = 0;
        bool next_step = false;
        std::string failure; // a time-out at `due` instead of the route's answer
    };
    Pending schedule(HttpRequestRef request, SimRoute route, double now) const;
    static void answer(HttpRequest& request, const SimRoute& route);

    std::string base_url_;
    std::function<double()> clock_;
    double stall_timeout_ = 15;
    double deadline_ = 60;
    std::map<std::string, SimRoute, std::less<>> routes_;
    std::map<std::string, int, std::less<>> requests_;
    std::vector<Pending> pending_;
};

}
