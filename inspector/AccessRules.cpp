/*
 * Decides whether a request to the inspector is served, and makes, vets and escapes the token that
 * decision rests on. `check` runs the host, origin and token tests in that order and returns the
 * first refusal, or nothing when all pass. The tests read only the request and the rules' `port`
 * and `token`, so both must be set before the first call.
 */
#include <pitstop/inspector/AccessRules.h>

#include <random>
#include <string>

namespace pitstop {

bool constant_time_equal(std::string_view a, std::string_view b)
{
    // Every byte of the longer text is read, so the time says nothing about where they first differ.
    std::size_t n = a.size() > b.size() ? a.size() : b.size();
    // Starts at 1 for unequal lengths because the loop pads the shorter text with zero bytes:
    // without it, "a" would equal "a" followed by a NUL.
    unsigned char differ = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        differ |= static_cast<unsigned char>(x ^ y);
    }
    return differ == 0;
}

bool AccessRules::host_allowed(std::string_view host) const
{
    // The whole header must match, port included, so an absent (empty) Host or a bare "localhost"
    // is refused.
    auto suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool AccessRules::origin_allowed(std::string_view origin) const
{
    auto suffix = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
}

bool AccessRules::token_presented(const AccessRequest& request) const
{
    // With no token set, an empty `token=` would otherwise compare equal and be let in.
    if (token.empty())
        return false;
    // One right token is enough: `|=` keeps a wrong one in another place from undoing it.
    bool ok = false;
    if (request.query_token)
        ok |= constant_time_equal(*request.query_token, token);
    if (request.authorization) {
        constexpr std::string_view bearer = "Bearer ";
        auto header = *request.authorization;
        if (header.substr(0, bearer.size()) == bearer)
            ok |= constant_time_equal(header.substr(bearer.size()), token);
    }
    if (request.cookie) {
        // "a=1; pitstop_inspector_8123=T; b=2"
        const auto name = cookie_name() + "=";
        std::string_view rest = *request.cookie;
        while (!rest.empty()) {
            auto end = rest.find(';');
            auto part = rest.substr(0, end);
            while (!part.empty() && part.front() == ' ')
                part.remove_prefix(1);
            // The "=" in `name` keeps port 812 from matching the cookie of port 8123.
            if (part.substr(0, name.size()) == name)
                ok |= constant_time_equal(part.substr(name.size()), token);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    return ok;
}

std::optional<Refusal> AccessRules::check(const AccessRequest& request) const
{
    if (!host_allowed(request.host))
        return Refusal { 403, "the Host header must be 127.0.0.1:" + std::to_string(port) + " or localhost:"
                + std::to_string(port) };
    if (request.method == "POST" && request.origin && !origin_allowed(*request.origin))
        return Refusal { 403, "a POST must come from the inspector's own page" };
    if (!token_presented(request))
        return Refusal { 403, "the inspector's token is missing or wrong" };
    return std::nullopt;
}

std::string make_inspector_token()
{
    std::random_device device;
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        // Each word gives eight digits, lowest four bits first: 0x1234abcd becomes "dcba4321".
        auto word = device();
        for (int k = 0; k < 8; ++k, word >>= 4)
            token += digits[word & 0xf];
    }
    return token;
}

Result<void> check_inspector_token(std::string_view token)
{
    // 16 characters of 94 are over 100 bits when chosen at random; a word a person picks has far less,
    // but a short one falls to a few thousand guesses from any page the browser opens.
    auto rule = "the token must be at least " + std::to_string(min_token_length)
        + " characters, each a printable ASCII character other than a space";
    if (token.size() < min_token_length)
        return Error { rule + "; it has " + std::to_string(token.size()) };
    // Refuses control characters, the space, DEL and every byte from 0x80 up; the position
    // reported counts from 1.
    for (std::size_t i = 0; i < token.size(); ++i)
        if (auto c = static_cast<unsigned char>(token[i]); c <= 0x20 || c >= 0x7f)
            return Error { rule + "; character " + std::to_string(i + 1) + " is not one" };
    return {};
}

std::string token_in_url(std::string_view token)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that `c >> 4` stays within 0 to 15 for bytes above 0x7f; '+' (0x2B) becomes
    // "%2B".
    for (unsigned char c : token) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

}
