#pragma once
// Who may talk to the inspector: only this machine's user, through the page it served or a script that
// holds the token. Kept apart from the server so each refusal can be checked without a socket.
//
//   AccessRules rules { .port = 8123, .token = "f00d..." };
//   if (auto refusal = rules.check(request)) respond(refusal->status, refusal->reason);
//
// The token comes as the query parameter `token=`, the header `Authorization: Bearer T` or the page's cookie
// (as notebook servers keep a session: set for this loopback port when the page is first opened with the
// token, HttpOnly and SameSite=Strict, so a reload or a second tab works and no other site's page sends it),
// and is compared in constant time. The Host header must name the loopback address and this port (a page of another site
// that rebinds its name to 127.0.0.1 sends its own name). A POST whose Origin is present must be the page's
// own; scripts (curl) send no Origin, browsers always do on a POST.

#include <pitstop/base/Result.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pitstop {

struct AccessRequest {
    std::string_view method;        // "GET", "POST", ...
    std::string_view host;          // the Host header, empty when absent
    std::optional<std::string_view> origin;
    std::optional<std::string_view> authorization; // the whole Authorization header
    std::optional<std::string_view> query_token;
    std::optional<std::string_view> cookie; // the whole Cookie header
};

struct Refusal {
    int status = 403;
    std::string reason;
};

// Equal length and bytes, in time that depends only on the lengths.
bool constant_time_equal(std::string_view a, std::string_view b);

struct AccessRules {
    int port = 0;
    std::string token;

    std::optional<Refusal> check(const AccessRequest& request) const;
    bool host_allowed(std::string_view host) const;
    bool origin_allowed(std::string_view origin) const;
    bool token_presented(const AccessRequest& request) const;
    // The page's cookie: its name holds the port, as a browser keeps one jar for every port of a host.
    std::string cookie_name() const { return "pitstop_inspector_" + std::to_string(port); }
    std::string set_cookie() const { return cookie_name() + "=" + token + "; Path=/; HttpOnly; SameSite=Strict"; }
};

// A fresh random token: 32 hex digits from the system's random device.
std::string make_inspector_token();

// A token given by hand must be hard to guess: at least `min_token_length` characters, each a printable
// ASCII character other than the space (what a header and a shell word carry as they are).
constexpr std::size_t min_token_length = 16;
Result<void> check_inspector_token(std::string_view token);

// The token as a URL's query value: every byte but letters, digits and -._~ as %XX.
std::string token_in_url(std::string_view token);

}
