#include <pitstop/ads/server/AdConfigScanner.h>

#include <pitstop/base/Utf16Units.h>

#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PITSTOP_SCAN_AVX2 1
#endif

namespace pitstop {

namespace {

// The bytes of the ill-formed sequence at `pos` that one replacement character stands for: its maximal
// subpart, the longest start of a well-formed sequence found there (at least the one byte).
std::size_t ill_formed_bytes(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    std::size_t n = 1;
    for (; n < length && pos + n < text.size(); ++n) {
        const auto b = static_cast<std::uint8_t>(text[pos + n]);
        if (b < low || b > high)
            break;
        low = 0x80, high = 0xBF;
    }
    return n;
}

// The UTF-16 units of `text` as a device's text decoder counts them: a well-formed character as in UTF-16,
// and each ill-formed sequence as the one replacement character that the decoder puts in its place. Text
// outside the entries is the server's own and need not be valid; within an entry the reader refuses it.
std::size_t decoded_units(std::string_view text)
{
    if (auto units = utf16_length(text))
        return *units;
    std::size_t units = 0, pos = 0;
    while (pos < text.size()) {
        if (auto c = utf8_character_at(text, pos)) {
            pos += c->bytes;
            units += c->units;
        } else {
            pos += ill_formed_bytes(text, pos);
            units += 1;
        }
    }
    return units;
}

#if PITSTOP_SCAN_AVX2
// The same as the portable loop below, 64 bytes per step with 32-byte registers, for CPUs that have them.
// Returns where it stopped: the caller finishes the tail. `stopped` tells that `f` asked to stop; `wide` is
// the walk's "a byte above ASCII may lie since the last brace" (see for_each_brace).
template<class F>
__attribute__((target("avx2"))) std::size_t braces_avx2(const char* data, std::size_t n, F& f, bool& stopped,
    bool& wide)
{
    const __m256i open = _mm256_set1_epi8('{');
    const __m256i close = _mm256_set1_epi8('}');
    __m256i seen = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
        const __m256i b0 = _mm256_or_si256(_mm256_cmpeq_epi8(c0, open), _mm256_cmpeq_epi8(c0, close));
        const __m256i b1 = _mm256_or_si256(_mm256_cmpeq_epi8(c1, open), _mm256_cmpeq_epi8(c1, close));
        // The bytes since the last brace are gathered in `seen` and tested only when a brace comes.
        const __m256i block = _mm256_or_si256(c0, c1);
        seen = _mm256_or_si256(seen, block);
        if (_mm256_testz_si256(_mm256_or_si256(b0, b1), _mm256_or_si256(b0, b1)))
            continue;
        wide |= _mm256_movemask_epi8(seen) != 0;
        const bool block_wide = _mm256_movemask_epi8(block) != 0;
        seen = _mm256_setzero_si256();
        std::uint64_t mask = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b0)))
            | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b1))) << 32;
        while (mask) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (!f(at, data[at], wide || block_wide)) {
                stopped = true;
                return i;
            }
            wide = block_wide;
            mask &= mask - 1;
        }
    }
    wide |= _mm256_movemask_epi8(seen) != 0;
    return i;
}
#endif

// Hands the position and character of every brace in `text` to `f`, in order, until it returns false. The
// third argument of `f` is false when every byte since the previous brace (or the start) is ASCII, so that
// the caller can count positions without decoding. The document can be megabytes long, so braces are looked for 16 bytes at a time where the CPU
// allows, and a block's bytes above ASCII are noticed in the same step.
template<class F>
void for_each_brace(std::string_view text, F&& f)
{
    const char* data = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool wide = false;
#if PITSTOP_SCAN_AVX2
    if (__builtin_cpu_supports("avx2")) {
        bool stopped = false;
        i = braces_avx2(data, n, f, stopped, wide);
        if (stopped)
            return;
    }
#endif
#if defined(__SSE2__)
    // 64 bytes per step: braces are sparse, so most steps find none and cost one test.
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    auto chunk = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)); };
    auto braces = [&](__m128i c) { return _mm_or_si128(_mm_cmpeq_epi8(c, open), _mm_cmpeq_epi8(c, close)); };
    __m128i seen = _mm_setzero_si128(); // the bytes since the last brace, tested when a brace comes
    for (; i + 64 <= n; i += 64) {
        const __m128i c0 = chunk(i), c1 = chunk(i + 16), c2 = chunk(i + 32), c3 = chunk(i + 48);
        const __m128i b0 = braces(c0), b1 = braces(c1), b2 = braces(c2), b3 = braces(c3);
        const __m128i block = _mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3));
        seen = _mm_or_si128(seen, block);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0)
            continue;
        wide |= _mm_movemask_epi8(seen) != 0;
        const bool block_wide = _mm_movemask_epi8(block) != 0;
        seen = _mm_setzero_si128();
        std::uint64_t mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b0)))
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b1))) << 16
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b2))) << 32
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b3))) << 48;
        while (mask) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (!f(at, data[at], wide || block_wide))
                return;
            wide = block_wide;
            mask &= mask - 1;
        }
    }
    wide |= _mm_movemask_epi8(seen) != 0;
#endif
    for (; i < n; ++i) {
        if (data[i] == '{' || data[i] == '}') {
            if (!f(i, data[i], wide))
                return;
            wide = false;
        } else if (static_cast<unsigned char>(data[i]) >= 0x80) {
            wide = true;
        }
    }
}

}

Result<AdConfigScan> scan_ad_config(std::string_view text)
{
    auto fail = [](std::string why) -> Result<AdConfigScan> {
        return Error { std::move(why) };
    };
    // Positions are kept as 32-bit values.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return fail("the document is too large");

    // The k-th closing brace (counted from the first one in the text) ends the k-th entry. A closing brace
    // met while every entry so far is closed belongs to an entry not yet opened: that entry, if one comes,
    // is closed before it opens; if none comes, the brace is a spare one (the wrapper's) and skipped.
    // Whatever stands around the braces is not looked at: a server may wrap the document in a call or add a
    // note after it, and what an entry holds is its reader's business.
    //
    // The indices count UTF-16 units of the text, the unit of the server's strings; the entry texts are cut
    // by bytes. Both are found in the same pass: the units between one brace and the next are counted as the
    // braces are met.
    AdConfigScan scan;
    std::vector<std::size_t> byte_starts, byte_ends;
    bool wrapper_seen = false;
    std::size_t ends = 0;
    bool spare_close = false;
    std::optional<std::size_t> closed_early;
    std::size_t counted_bytes = 0, counted_units = 0;
    auto unit_of = [&](std::size_t at, bool wide) {
        counted_units += wide ? decoded_units(text.substr(counted_bytes, at - counted_bytes)) : at - counted_bytes;
        counted_bytes = at;
        return static_cast<std::int32_t>(counted_units);
    };
    for_each_brace(text, [&](std::size_t at, char c, bool wide) __attribute__((always_inline)) {
        const auto unit = unit_of(at, wide);
        if (c == '{') {
            if (!wrapper_seen) {
                wrapper_seen = true;
                return true;
            }
            if (spare_close) {
                closed_early = scan.indices.size();
                return false;
            }
            scan.indices.emplace_back(unit, 0);
            byte_starts.push_back(at);
        } else if (ends < scan.indices.size()) {
            scan.indices[ends++].SetEndIndex(unit);
            byte_ends.push_back(at);
        } else {
            spare_close = true;
        }
        return true;
    });
    if (closed_early)
        return fail("entry " + std::to_string(*closed_early + 1) + " is closed before it opens");
    if (ends < scan.indices.size())
        return fail("entry " + std::to_string(ends + 1) + " has no closing brace");

    scan.texts.reserve(scan.indices.size());
    for (std::size_t n = 0; n < byte_starts.size(); ++n)
        scan.texts.push_back(text.substr(byte_starts[n], byte_ends[n] - byte_starts[n] + 1));
    return scan;
}

}
