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
    auto request = std::make_shared<HttpRequest>();
    request->url = std::string(url);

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
    double now = clock_();
    pending_.push_back(Pending { request, route, now + route.after, route.after <= 0 });
    return request;
}

void SimHttp::answer(HttpRequest& request, const SimRoute& route)
{
    switch (route.kind) {
    case SimRoute::Kind::Body:
        request.status = route.status;
        request.body = route.body;
        if (route.status >= 400) {
            request.http_error = true;
            request.error = http_status_line(route.status);
        }
        break;
    case SimRoute::Kind::Error:
        request.network_error = true;
        request.error = route.error;
        break;
    case SimRoute::Kind::Reset:
        request.network_error = true;
        request.error = "Recv failure: Connection reset by peer";
        break;
    case SimRoute::Kind::Truncate: {
        std::size_t sent = std::min(route.cut, route.body.size());
        request.network_error = true;
        request.error = "transfer closed with " + std::to_string(route.body.size() - sent) + " bytes remaining to read";
        break;
    }
    case SimRoute::Kind::Hang:
    case SimRoute::Kind::Stall:
        return;
    }
    request.done = true;
}

void SimHttp::step()
{
    double now = clock_();
    // Answers may start new requests from callers only after step(), so the list is stable here.
    std::vector<Pending> still;
    still.reserve(pending_.size());
    for (auto& p : pending_) {
        bool never = p.route.kind == SimRoute::Kind::Hang || p.route.kind == SimRoute::Kind::Stall;
        if (!never && (p.next_step || now + clock_slack >= p.due))
            answer(*p.request, p.route);
        else
            still.push_back(std::move(p));
    }
    pending_ = std::move(still);
}

}
