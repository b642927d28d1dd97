#include <pitstop/base/Base64.h>

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PITSTOP_BASE64_AVX2 1
#endif

namespace pitstop {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Twelve bits to their two characters, so a group of three bytes takes two lookups instead of four.
constexpr std::array<std::array<char, 2>, 4096> make_pair_table()
{
    std::array<std::array<char, 2>, 4096> table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = { alphabet[i >> 6], alphabet[i & 63] };
    return table;
}

constexpr auto pair_table = make_pair_table();

// One table per place in a quad, holding the character's six bits already shifted into place, so a quad
// is four lookups and three ORs. A character outside the alphabet sets bit 24 in every table: one test per
// quad finds any of them.
constexpr std::uint32_t invalid = 1u << 24;

constexpr std::array<std::uint32_t, 256> make_decode_table(unsigned shift)
{
    std::array<std::uint32_t, 256> table {};
    for (auto& entry : table)
        entry = invalid;
    for (std::uint32_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i << shift;
    return table;
}

constexpr auto decode0 = make_decode_table(18);
constexpr auto decode1 = make_decode_table(12);
constexpr auto decode2 = make_decode_table(6);
constexpr auto decode3 = make_decode_table(0);

void encode_triples(const std::uint8_t* in, std::size_t n, char* out)
{
    for (std::size_t i = 0; i < n; i += 3) {
        std::uint32_t v = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(out, pair_table[v >> 12].data(), 2);
        std::memcpy(out + 2, pair_table[v & 0xFFF].data(), 2);
        out += 4;
    }
}

// Decodes whole quads without padding; false at the first character outside the alphabet.
bool decode_quads(const unsigned char* in, std::size_t n, std::uint8_t* out)
{
    for (std::size_t i = 0; i < n; i += 4) {
        std::uint32_t v = decode0[in[i]] | decode1[in[i + 1]] | decode2[in[i + 2]] | decode3[in[i + 3]];
        if (v & invalid)
            return false;
        out[0] = std::uint8_t(v >> 16);
        out[1] = std::uint8_t(v >> 8);
        out[2] = std::uint8_t(v);
        out += 3;
    }
    return true;
}

#ifdef PITSTOP_BASE64_AVX2

bool have_avx2() { return __builtin_cpu_supports("avx2"); }

// 24 bytes to 32 characters per round while at least 32 bytes can be read; returns the bytes consumed.
__attribute__((target("avx2"))) std::size_t encode_avx2(const std::uint8_t* in, std::size_t n, char* out)
{
    // Lane 0 gets bytes 0-11 and lane 1 bytes 12-23, so each lane holds four whole groups.
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    // Each group b0 b1 b2 becomes the 32-bit word with bytes b1 b0 b2 b1: every six-bit field then lies
    // inside one 16-bit half, where a multiply can move it to its character's byte.
    const __m256i groups = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
        1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i first_third = _mm256_set1_epi32(0x0FC0FC00);  // b0's top six bits, b1's low four and b2's top two
    const __m256i right = _mm256_set1_epi32(0x04000040);        // >> 10 in the low half, >> 6 in the high half
    const __m256i second_fourth = _mm256_set1_epi32(0x003F03F0); // b0's low two and b1's top four, b2's low six
    const __m256i left = _mm256_set1_epi32(0x01000010);         // << 4 in the low half, << 8 in the high half
    // A value's character is the value plus an offset that depends only on its range; index 0: A-Z, 1:
    // a-z, 2-11: 0-9, 12: "+", 13: "/".
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0,
        65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    const __m256i above_lower = _mm256_set1_epi8(51);
    const __m256i above_upper = _mm256_set1_epi8(25);

    std::size_t done = 0;
    for (; n - done >= 32; done += 24, out += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
        x = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(x, spread), groups);
        __m256i values = _mm256_or_si256(_mm256_mulhi_epu16(_mm256_and_si256(x, first_third), right),
            _mm256_mullo_epi16(_mm256_and_si256(x, second_fourth), left));
        __m256i index = _mm256_sub_epi8(_mm256_subs_epu8(values, above_lower), _mm256_cmpgt_epi8(values, above_upper));
        __m256i text = _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, index));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), text);
    }
    return done;
}

// 32 characters to 24 bytes per round; returns the characters consumed, or nullopt at a character outside
// the alphabet.
//
// A character is judged by its two nibbles. Each high nibble belongs to one class (2: "+" and "/", 3:
// digits, 4 and 6: letters from 1, 5 and 7: letters up to A, anything else: none), and each low nibble
// has a bit set for every class in which it is not allowed; the character is valid when the two share no
// bit. Within the alphabet the offset from character to value depends on the high nibble alone, except
// that "/" differs from "+", so "/" looks its offset up at index 0, which no valid character uses.
__attribute__((target("avx2"))) std::optional<std::size_t> decode_avx2(const char* in, std::size_t n, std::uint8_t* out)
{
    const __m256i high_class = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i low_refused = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
        0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A,
        0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i offsets = _mm256_setr_epi8(16, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,
        16, 0, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i slash_shift = _mm256_set1_epi8(-2);
    const __m256i pair = _mm256_set1_epi32(0x01400140);  // a << 6 | b in each 16-bit half
    const __m256i quad = _mm256_set1_epi32(0x00011000);  // (ab) << 12 | cd in each 32-bit word
    const __m256i bytes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0);

    std::size_t done = 0;
    for (; n - done >= 32; done += 32, out += 24) {
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done));
        __m256i high = _mm256_and_si256(_mm256_srli_epi16(c, 4), nibble);
        __m256i low = _mm256_and_si256(c, nibble);
        if (!_mm256_testz_si256(_mm256_shuffle_epi8(high_class, high), _mm256_shuffle_epi8(low_refused, low)))
            return std::nullopt;
        __m256i index = _mm256_add_epi8(high, _mm256_and_si256(_mm256_cmpeq_epi8(c, slash), slash_shift));
        __m256i values = _mm256_add_epi8(c, _mm256_shuffle_epi8(offsets, index));
        __m256i v = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pair), quad);
        v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, bytes), gather);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(v));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(v, 1));
    }
    return done;
}

#endif

}

std::size_t base64_encode_to(std::span<const std::uint8_t> bytes, char* out)
{
    const std::uint8_t* in = bytes.data();
    std::size_t n = bytes.size();
    std::size_t done = 0;
#ifdef PITSTOP_BASE64_AVX2
    if (n >= 32 && have_avx2())
        done = encode_avx2(in, n, out);
#endif
    char* o = out + done / 3 * 4;
    std::size_t full = n / 3 * 3;
    encode_triples(in + done, full - done, o);
    o += (full - done) / 3 * 4;

    std::size_t rest = n - full;
    if (rest == 1) {
        std::uint32_t v = std::uint32_t(in[full]) << 4;
        std::memcpy(o, pair_table[v].data(), 2);
        o[2] = '=';
        o[3] = '=';
    } else if (rest == 2) {
        std::uint32_t v = (std::uint32_t(in[full]) << 16) | (std::uint32_t(in[full + 1]) << 8);
        std::memcpy(o, pair_table[v >> 12].data(), 2);
        o[2] = alphabet[(v >> 6) & 63];
        o[3] = '=';
    }
    return base64_encoded_size(n);
}

void base64_encode_append(std::span<const std::uint8_t> bytes, std::string& out)
{
    std::size_t old = out.size();
    out.resize(old + base64_encoded_size(bytes.size()));
    base64_encode_to(bytes, out.data() + old);
}

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    std::string out;
    base64_encode_append(bytes, out);
    return out;
}

std::optional<std::size_t> base64_decoded_size(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return 0;
    std::size_t padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    return text.size() / 4 * 3 - padding;
}

bool base64_decode_to(std::string_view text, std::span<std::uint8_t> out)
{
    auto size = base64_decoded_size(text);
    if (!size || out.size() < *size)
        return false;
    if (text.empty())
        return true;

    std::size_t padding = text.size() / 4 * 3 - *size;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* o = out.data();
    // Every quad but a padded last one; "=" in any of them is outside the alphabet.
    std::size_t full = text.size() - (padding ? 4 : 0);
    std::size_t done = 0;
#ifdef PITSTOP_BASE64_AVX2
    if (full >= 32 && have_avx2()) {
        auto simd = decode_avx2(text.data(), full, o);
        if (!simd)
            return false;
        done = *simd;
        o += done / 4 * 3;
    }
#endif
    if (!decode_quads(in + done, full - done, o))
        return false;
    o += (full - done) / 4 * 3;

    if (padding) {
        std::uint32_t v = decode0[in[full]] | decode1[in[full + 1]] | (padding == 1 ? decode2[in[full + 2]] : 0);
        if (v & invalid)
            return false;
        // The bits that fall off the end must be zero, so each byte string has exactly one encoding.
        if (padding == 2 ? (v & 0xFFFF) != 0 : (v & 0xFF) != 0)
            return false;
        o[0] = std::uint8_t(v >> 16);
        if (padding == 1)
            o[1] = std::uint8_t(v >> 8);
    }
    return true;
}

bool base64_decode_append(std::string_view text, std::vector<std::uint8_t>& out)
{
    auto size = base64_decoded_size(text);
    if (!size)
        return false;
    std::size_t old = out.size();
    out.resize(old + *size);
    if (!base64_decode_to(text, std::span(out).subspan(old))) {
        out.resize(old);
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text)
{
    std::vector<std::uint8_t> out;
    if (!base64_decode_append(text, out))
        return std::nullopt;
    return out;
}

}
