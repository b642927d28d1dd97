#pragma once
// Numbers read from words a person typed (command-line options, query parameters, scenario words): the whole
// word is the number, decimal, with at most one leading sign; a fraction is refused where a whole number is
// asked for, and NaN and the infinities are never numbers. The errors say what is wrong in the reader's words
// and quote the word, so a caller only adds where the word came from:
//
//   auto jobs = parse_whole<int>(text, 1, 1024);   // "1.5" -> `"1.5" is not a whole number`
//   if (!jobs) return Error{"--jobs: " + jobs.error()};
//
//   auto minutes = parse_finite(text, 0.0);        // "nan" -> `"nan" is not a number`

#include <pitstop/base/Result.h>

#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>

namespace pitstop {

namespace strict_number_detail {
// The word as a whole number that fits 64 bits, signed or not, or why it is not one.
struct Whole {
    bool negative = false;
    std::uint64_t magnitude = 0;
    bool past_64_bits = false; // the magnitude does not fit 64 bits: out of range wherever it goes
};
Result<Whole> parse_whole64(std::string_view word);
std::string quoted(std::string_view word);
// `above`: the word is past `high` rather than below `low`; an open side of the range is not named.
std::string out_of_range(std::string_view word, long double low, long double high, bool above);
}

template <std::integral T>
Result<T> parse_whole(std::string_view word, T low = std::numeric_limits<T>::min(),
                      T high = std::numeric_limits<T>::max())
{
    auto whole = strict_number_detail::parse_whole64(word);
    if (!whole)
        return Error{whole.error()};
    bool fits = false;
    T value {};
    if (whole->past_64_bits) {
        fits = false;
    } else if (whole->negative) {
        // The magnitude of the least 64-bit number is one more than the largest one's.
        if constexpr (std::is_signed_v<T>) {
            if (whole->magnitude <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
                std::int64_t v = whole->magnitude == std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                    ? std::numeric_limits<std::int64_t>::min()
                    : -std::int64_t(whole->magnitude);
                fits = std::in_range<T>(v);
                value = T(v);
            }
        } else {
            fits = whole->magnitude == 0;
        }
    } else {
        fits = std::in_range<T>(whole->magnitude);
        value = T(whole->magnitude);
    }
    if (!fits || value < low || value > high) {
        bool above = fits ? value > high : !whole->negative;
        return Error{strict_number_detail::out_of_range(word, static_cast<long double>(low),
                                                        static_cast<long double>(high), above)};
    }
    return value;
}

// A finite decimal number within [low, high]. One past what a double holds (1e999) is out of range too.
Result<double> parse_finite(std::string_view word, double low = std::numeric_limits<double>::lowest(),
                            double high = std::numeric_limits<double>::max());

// Whether the word is written as a decimal number at all, whatever its size: what parse_finite refuses
// of such a word is out of range for a double ("1e999", "1e-400", "inf"), not a misspelling ("nan", "1,5").
bool written_as_number(std::string_view word);

}
