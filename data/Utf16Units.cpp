/*
 * Measures UTF-8 text in UTF-16 units without converting it. Both public functions step through
 * the text with next_character, which checks one sequence and gives its size in both encodings, so
 * a malformed sequence they reach ends the walk with nullopt.
 */
#include <pitstop/data/Utf16Units.h>

#include <cstdint>

namespace pitstop {

namespace {

struct Decoded {
    std::size_t bytes; // length of the sequence
    std::size_t units; // 1 or 2 UTF-16 units
};

// The well-formed sequences of Unicode's table 3-7; everything else is refused.
std::optional<Decoded> next_character(std::string_view text, std::size_t pos)
{
    // Unchecked, so pos must lie inside the text; the cast keeps bytes from 0x80 up from comparing
    // as negative where char is signed.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    auto continuation = [&](std::size_t i, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
        return pos + i < text.size() && byte(i) >= low && byte(i) <= high;
    };
    std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return Decoded { 1, 1 };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? std::optional(Decoded { 2, 1 }) : std::nullopt;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0 a lower second byte would be an overlong form; after ED a higher one would
        // encode a surrogate.
        std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? std::optional(Decoded { 3, 1 }) : std::nullopt;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // These bounds keep the result within U+10000 to U+10FFFF, which takes a surrogate pair,
        // hence two units.
        std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? std::optional(Decoded { 4, 2 })
                                                                               : std::nullopt;
    }
    return std::nullopt;
}

}

std::optional<std::size_t> utf16_length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        auto c = next_character(text, pos);
        if (!c)
            return std::nullopt;
        pos += c->bytes;
        units += c->units;
    }
    return units;
}

// A prefix may not split a pair: for "a" plus a four-byte character, 3 units give 5 bytes, but 2
// give nullopt. Zero units give 0, and bytes past the prefix go unchecked.
std::optional<std::size_t> utf8_prefix_bytes(std::string_view text, std::size_t units)
{
    std::size_t pos = 0;
    while (units > 0) {
        if (pos >= text.size())
            return std::nullopt;
        auto c = next_character(text, pos);
        if (!c || c->units > units)
            return std::nullopt;
        pos += c->bytes;
        units -= c->units;
    }
    return pos;
}

}
