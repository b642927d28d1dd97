/*
 * Hashes the body into 64 bits and prints them as fixed-width hex.
 */
#include <pitstop/services/BodyDigest.h>

#include <cstdint>

namespace pitstop {

std::string body_digest(std::string_view body)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit back, lowest four bits first, so a small hash keeps its leading
    // zeros.
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[std::size_t(i)] = hex[h & 15];
    return out;
}

}
