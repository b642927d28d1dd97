#include <pitstop/ads/server/AdConfigScanner.h>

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

#if PITSTOP_SCAN_AVX2
// The same as the portable loop below, 64 bytes per step with 32-byte registers, for CPUs that have them.
// Returns where it stopped: the caller finishes the tail. `stopped` tells that `f` asked to stop.
template<class F>
__attribute__((target("avx2"))) std::size_t braces_avx2(const char* data, std::size_t n, F& f, bool& stopped)
{
    const __m256i open = _mm256_set1_epi8('{');
    const __m256i close = _mm256_set1_epi8('}');
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
        const __m256i b0 = _mm256_or_si256(_mm256_cmpeq_epi8(c0, open), _mm256_cmpeq_epi8(c0, close));
        const __m256i b1 = _mm256_or_si256(_mm256_cmpeq_epi8(c1, open), _mm256_cmpeq_epi8(c1, close));
        if (_mm256_testz_si256(_mm256_or_si256(b0, b1), _mm256_or_si256(b0, b1)))
            continue;
        std::uint64_t mask = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b0)))
            | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(b1))) << 32;
        while (mask) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (!f(at, data[at])) {
                stopped = true;
                return i;
            }
            mask &= mask - 1;
        }
    }
    return i;
}
#endif

// Hands the position and character of every brace in `text` to `f`, in order, until it returns false.
// The document can be megabytes long, so braces are looked for 16 bytes at a time where the CPU allows.
template<class F>
void for_each_brace(std::string_view text, F&& f)
{
    const char* data = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#if PITSTOP_SCAN_AVX2
    if (__builtin_cpu_supports("avx2")) {
        bool stopped = false;
        i = braces_avx2(data, n, f, stopped);
        if (stopped)
            return;
    }
#endif
#if defined(__SSE2__)
    // 64 bytes per step: braces are sparse, so most steps find none and cost one test.
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    auto braces = [&](std::size_t at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        return _mm_or_si128(_mm_cmpeq_epi8(chunk, open), _mm_cmpeq_epi8(chunk, close));
    };
    for (; i + 64 <= n; i += 64) {
        const __m128i b0 = braces(i), b1 = braces(i + 16), b2 = braces(i + 32), b3 = braces(i + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3))) == 0)
            continue;
        std::uint64_t mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b0)))
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b1))) << 16
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b2))) << 32
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b3))) << 48;
        while (mask) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            if (!f(at, data[at]))
                return;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i)
        if ((data[i] == '{' || data[i] == '}') && !f(i, data[i]))
            return;
}

}

std::optional<AdConfigScan> scan_ad_config(std::string_view text, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<AdConfigScan> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    // Positions are kept as 32-bit values.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return fail("the document is too large");

    // The k-th closing brace (counted from the first one in the text) ends the k-th entry. A closing brace
    // met while every entry so far is closed belongs to an entry not yet opened: that entry, if one comes,
    // is closed before it opens; if none comes, the brace is a spare one (the wrapper's) and skipped.
    AdConfigScan scan;
    bool wrapper_seen = false;
    std::size_t ends = 0;
    bool spare_close = false;
    std::optional<std::size_t> closed_early;
    for_each_brace(text, [&](std::size_t at, char c) {
        if (c == '{') {
            if (!wrapper_seen) {
                wrapper_seen = true;
                return true;
            }
            if (spare_close) {
                closed_early = scan.indices.size();
                return false;
            }
            scan.indices.emplace_back(static_cast<std::int32_t>(at), 0);
        } else if (ends < scan.indices.size()) {
            scan.indices[ends++].SetEndIndex(static_cast<std::int32_t>(at));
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
    for (const auto& i : scan.indices)
        scan.texts.push_back(text.substr(static_cast<std::size_t>(i.GetStartIndex()),
            static_cast<std::size_t>(i.GetEndIndex() - i.GetStartIndex()) + 1));
    return scan;
}

}
