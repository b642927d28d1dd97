#pragma once
// A whole number read from an outside word (a query parameter, a command-line value): only decimal digits,
// the whole word, within [min, max]. No sign, no space, no exponent, no fraction: "1e3" is not a thousand
// and "-1" is not the largest unsigned number.
//
//   auto since = parse_whole_number("since", text, 0, max_lines);
//   if (!since) return bad_request(since.error()); // "since must be a whole number from 0 to ..., got "-1""

#include <pitstop/base/Result.h>

#include <cstdint>
#include <string_view>

namespace pitstop {

Result<std::uint64_t> parse_whole_number(std::string_view what, std::string_view word, std::uint64_t min,
    std::uint64_t max);

}
