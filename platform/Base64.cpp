/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time through a
 * 24-bit value. Both directions size the output exactly up front, run a plain loop over the full
 * groups and treat the padded last group apart. The decode table is built from the encoder's
 * alphabet, so the two can't drift apart.
 */
#include "platform/Base64.h"

#include <array>

namespace pitstop {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real values are at most 63, so the top two bits are set only in this marker; the decoder's 0xC0
// tests depend on that.
constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table()
{
    std::array<std::uint8_t, 256> table {};
    for (auto& entry : table)
        entry = invalid;
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr auto decode_table = make_decode_table();

}

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    char* o = out.data();
    const std::uint8_t* in = bytes.data();
    std::size_t full = bytes.size() / 3 * 3;
    for (std::size_t i = 0; i < full; i += 3) {
        // The bytes of "Man" make 0x4D616E, which splits into 19, 22, 5 and 46, or "TWFu".
        std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        o[0] = alphabet[v >> 18];
        o[1] = alphabet[(v >> 12) & 63];
        o[2] = alphabet[(v >> 6) & 63];
        o[3] = alphabet[v & 63];
        o += 4;
    }
    std::size_t rest = bytes.size() - full;
    // One byte fills two characters, the second with four zero bits at its end: "M" becomes
    // "TQ==".
    if (rest == 1) {
        std::uint32_t v = std::uint32_t(in[full]) << 16;
        o[0] = alphabet[v >> 18];
        o[1] = alphabet[(v >> 12) & 63];
        o[2] = '=';
        o[3] = '=';
    } else if (rest == 2) {
        std::uint32_t v = (std::uint32_t(in[full]) << 16) | (std::uint32_t(in[full + 1]) << 8);
        o[0] = alphabet[v >> 18];
        o[1] = alphabet[(v >> 12) & 63];
        o[2] = alphabet[(v >> 6) & 63];
        o[3] = '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return std::vector<std::uint8_t> {};

    std::size_t padding = 0;
    // The length is at least 4 here, so the second last character exists.
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;

    // "TWE=" gives 4 / 4 * 3 - 1 = 2 bytes.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 - padding);
    std::uint8_t* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // Only a padded last group is held back, so an "=" met in the loop is looked up as invalid and
    // rejected.
    std::size_t full = text.size() - (padding ? 4 : 0);
    for (std::size_t i = 0; i < full; i += 4) {
        std::uint32_t a = decode_table[in[i]], b = decode_table[in[i + 1]];
        std::uint32_t c = decode_table[in[i + 2]], d = decode_table[in[i + 3]];
        // One test per quad: any invalid entry has its high bits set.
        if ((a | b | c | d) & 0xC0)
            return std::nullopt;
        std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = std::uint8_t(v >> 16);
        o[1] = std::uint8_t(v >> 8);
        o[2] = std::uint8_t(v);
        o += 3;
    }
    if (padding) {
        std::uint32_t a = decode_table[in[full]], b = decode_table[in[full + 1]];
        std::uint32_t c = padding == 1 ? decode_table[in[full + 2]] : 0;
        if ((a | b | c) & 0xC0)
            return std::nullopt;
        // Only the top 8 bits (padding 2) or 16 bits (padding 1) are data. "TQ==" gives 0x4D0000
        // and passes; "TR==" gives 0x4D1000 and is refused.
        std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
        // The bits that fall off the end must be zero, so each byte string has exactly one encoding.
        if (padding == 2 ? (v & 0xFFFF) != 0 : (v & 0xFF) != 0)
            return std::nullopt;
        o[0] = std::uint8_t(v >> 16);
        if (padding == 1)
            o[1] = std::uint8_t(v >> 8);
    }
    return out;
}

}
