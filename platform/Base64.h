#pragma once
// Base64 of RFC 4648: the standard alphabet ("+", "/"), padded with "=" to a multiple of four, no line
// breaks. Both directions are table-driven and allocate once, so multi-megabyte arrays go at memory speed.
//
//   std::string text = base64_encode(bytes);
//   if (auto bytes = base64_decode(text)) ...
//
// Decoding is strict, so a value that something else wrote is told apart from one that this codec wrote:
// it rejects any character outside the alphabet (white space included), a length that is not a multiple of
// four, "=" anywhere but in the last one or two places, and padding whose dropped bits are not zero (only
// one text decodes to a given byte string). The empty text decodes to no bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}
