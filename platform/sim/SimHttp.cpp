#include <pitstop/platform/sim/SimHttp.h>

#include <algorithm>
#include <arpa/inet.h>

namespace pitstop {

namespace {

// Frame times are sums of frame steps; a due time that equals such a sum must not slip by a rounding error.
constexpr double clock_slack = 1e-9;

// The network error curl reports for an address that is not this server's.
std::string outside_error(std::string_view url)
{
    auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return "URL using bad/illegal format or missing URL";
    auto scheme = url.substr(0, scheme_end);
    if (scheme != "http" && scheme != "https")
        return "Unsupported protocol";
    auto rest = url.substr(scheme_end + 3);
    auto host = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = host.rfind('@'); at != std::string_view::npos)
        host = host.substr(at + 1);
    if (!host.empty() && host.front() == '[')
        return "Couldn't connect to server";
    host = host.substr(0, host.find(':'));
    if (host.empty())
        return "URL using bad/illegal format or missing URL";
    in_addr address;
    std::string name(host);
    if (name == "localhost" || inet_pton(AF_INET, name.c_str(), &address) == 1)
        return "Couldn't connect to server";
    return "Could not resolve host: " + name;
}

}

SimHttp::SimHttp(std::string base_url)
    : base_url_(std::move(base_url))
    , clock_([] { return 0.0; })
{
}

void SimHttp::serve(std::string path, SimRoute route)
{
    routes_[std::move(path)] = std::move(route);
}

int SimHttp::requests(std::string_view path) const
{
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

HttpRequestRef SimHttp::get(std::string_view url)
{
    auto request = std::make_shared<HttpRequest>(std::string(url));

    SimRoute route;
    std::string_view rest;
    bool inside = url.substr(0, base_url_.size()) == base_url_
        && (url.size() == base_url_.size() || url[base_url_.size()] == '/' || url[base_url_.size()] == '?'
            || url[base_url_.size()] == '#');
    if (!inside) {
        route.kind = SimRoute::Kind::Error;
        route.error = outside_error(url);
    } else {
        rest = url.substr(base_url_.size());
        std::string path(rest.substr(0, rest.find_first_of("?#")));
        if (path.empty())
            path = "/";
        requests_[path] += 1;
        if (auto it = routes_.find(path); it != routes_.end())
            route = it->second;
        else
            route = SimRoute { .status = 404 };
    }
    pending_.push_back(schedule(request, std::move(route), clock_()));
    return request;
}

// When a transfer that keeps going ends, and how, as the real client would see it against a real server. The
// scenario's own timings stand as they are written: an answer `after` N seconds comes after N seconds and a
// hang never ends, whatever the client's limits.
SimHttp::Pending SimHttp::schedule(HttpRequestRef request, SimRoute route, double now) const
{
    using Kind = SimRoute::Kind;
    Pending p { std::move(request), route, now + route.after, route.after <= 0, {} };
    double first_byte = route.after > 0 ? route.after : 0;
    double ends = 0; // seconds from now
    if (route.kind == Kind::Stall) {
        ends = first_byte + stall_timeout_;
        p.failure = "Timeout was reached";
    } else if (route.kind == Kind::Drip) {
        ends = first_byte + route.every * double(route.body.size() > 0 ? route.body.size() - 1 : 0);
    } else {
        return p;
    }
    if (ends >= deadline_) {
        p.failure = transfer_deadline_error(deadline_);
        ends = deadline_;
    }
    p.due = now + ends;
    p.next_step = false;
    return p;
}

void SimHttp::answer(HttpRequest& request, const SimRoute& route)
{
    switch (route.kind) {
    case SimRoute::Kind::Body:
    case SimRoute::Kind::Drip:
        request.finish(HttpResponse { request.url, route.status, route.body });
        return;
    case SimRoute::Kind::Error:
        request.finish(Error { route.error });
        return;
    case SimRoute::Kind::Reset:
        request.finish(Error { "Failure when receiving data from the peer" });
        return;
    case SimRoute::Kind::Truncate:
        request.finish(Error { "Transferred a partial file" });
        return;
    case SimRoute::Kind::Hang:
        return;
    case SimRoute::Kind::Stall:
        return; // scheduled to time out instead
    }
}

void SimHttp::step()
{
    double now = clock_();
    // Answers may start new requests from callers only after step(), so the list is stable here.
    std::vector<Pending> still;
    still.reserve(pending_.size());
    for (auto& p : pending_) {
        bool never = p.route.kind == SimRoute::Kind::Hang;
        if (never || !(p.next_step || now + clock_slack >= p.due)) {
            still.push_back(std::move(p));
        } else if (!p.failure.empty()) {
            p.request->finish(Error { p.failure });
        } else {
            answer(*p.request, p.route);
        }
    }
    pending_ = std::move(still);
}

}
