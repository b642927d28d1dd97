/*
 * Steps through UTF-8 text one character at a time and adds up what each takes in UTF-16. The lead
 * byte picks the length and the allowed range of the second byte, and both measuring functions
 * advance by the byte and unit counts that come back. The whole-text count skips runs of ASCII in
 * blocks first. The prefix cut goes character by character and stops once its units are spent, so
 * bytes after the cut are not checked.
 */
#include <pitstop/base/Utf16Units.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pitstop {

// The well-formed sequences of Unicode's table 3-7; everything else is refused.
std::optional<Utf8Character> utf8_character_at(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    auto continuation = [&](std::size_t i, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
        return pos + i < text.size() && byte(i) >= low && byte(i) <= high;
    };
    std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return Utf8Character { 1, 1 };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? std::optional(Utf8Character { 2, 1 }) : std::nullopt;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After E0, a second byte below A0 would be an overlong form of a value under U+0800.
        // After ED, one above 9F would be a surrogate, so ED A0 80 is refused.
        std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? std::optional(Utf8Character { 3, 1 }) : std::nullopt;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs at least 90 to reach U+10000, and F4 allows at most 8F, where U+10FFFF ends.
        std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? std::optional(Utf8Character { 4, 2 })
                                                                               : std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The ASCII bytes from `pos` on, eight at a time: documents are mostly ASCII and can be megabytes long.
std::size_t ascii_run(std::string_view text, std::size_t pos)
{
    const std::size_t start = pos;
#if defined(__SSE2__)
    while (pos + 64 <= text.size()) {
        auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)); };
        const __m128i any = _mm_or_si128(_mm_or_si128(load(pos), load(pos + 16)), _mm_or_si128(load(pos + 32), load(pos + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
        pos += 64;
    }
#endif
    while (pos + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + pos, 8);
        // A set top bit in one of the eight bytes means non-ASCII, whatever the byte order; the
        // byte loop below then finds where.
        if (word & 0x8080808080808080ull)
            break;
        pos += 8;
    }
    while (pos < text.size() && static_cast<std::uint8_t>(text[pos]) < 0x80)
        ++pos;
    return pos - start;
}

}

std::optional<std::size_t> utf16_length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t ascii = ascii_run(text, pos);
        pos += ascii;
        units += ascii;
        // At the end utf8_character_at gives nullopt, which would make valid text that ends in
        // ASCII look malformed.
        if (pos == text.size())
            break;
        auto c = utf8_character_at(text, pos);
        if (!c)
            return std::nullopt;
        pos += c->bytes;
        units += c->units;
    }
    return units;
}

std::optional<std::size_t> utf8_prefix_bytes(std::string_view text, std::size_t units)
{
    std::size_t pos = 0;
    while (units > 0) {
        if (pos >= text.size())
            return std::nullopt;
        auto c = utf8_character_at(text, pos);
        if (!c || c->units > units)
            return std::nullopt;
        pos += c->bytes;
        units -= c->units;
    }
    return pos;
}

}
