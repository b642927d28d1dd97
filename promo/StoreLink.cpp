/*
 * Builds store links as plain strings: the package id is encoded byte by byte and put behind the
 * host and a fixed path.
 */
#include <pitstop/promo/StoreLink.h>

namespace pitstop {

namespace {

bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

}

std::string percent_encode(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, because a plain char from 0x80 up may be negative and would index outside the
        // digit table; byte 0xE9 gives %E9.
        auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

std::string store_page_url(std::string_view host, std::string_view package_id)
{
    std::string url(host);
    url += "/store/apps/details?id=";
    url += percent_encode(package_id);
    return url;
}

}
