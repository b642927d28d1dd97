#pragma once
// Base64 of RFC 4648: the standard alphabet ("+", "/"), padded with "=" to a multiple of four, no line
// breaks. Multi-megabyte arrays go at memory speed: on CPUs with AVX2 the bulk of the text is done 32
// characters at a time (chosen at run time), elsewhere and for the tails through wide tables.
//
//   std::string text = base64_encode(bytes);
//   if (auto bytes = base64_decode(text)) ...
//
// The _to and _append forms write into a buffer the caller owns, so a large value is built where it is
// going to live instead of being copied there:
//
//   std::string text(base64_encoded_size(n), '\0');
//   base64_encode_to(bytes, text.data());
//   if (auto n = base64_decoded_size(text); n && n <= room) base64_decode_to(text, {buffer, *n});
//
// Decoding is strict, so a value that something else wrote is told apart from one that this codec wrote:
// it rejects any character outside the alphabet (white space included), a length that is not a multiple of
// four, "=" anywhere but in the last one or two places, and padding whose dropped bits are not zero (only
// one text decodes to a given byte string). The empty text decodes to no bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// The length of the text of `byte_count` bytes.
constexpr std::size_t base64_encoded_size(std::size_t byte_count) { return (byte_count + 2) / 3 * 4; }

// Writes exactly base64_encoded_size(bytes.size()) characters at `out` (no terminator) and returns that
// count. Encoding a byte string in pieces whose sizes, all but the last, are multiples of three gives the
// text of the whole.
std::size_t base64_encode_to(std::span<const std::uint8_t> bytes, char* out);
void base64_encode_append(std::span<const std::uint8_t> bytes, std::string& out);

// The number of bytes `text` would decode to, judged from its length and trailing "=" alone; nullopt when
// the length is not a multiple of four. The characters are checked only by decoding.
std::optional<std::size_t> base64_decoded_size(std::string_view text);

// Decodes into the first base64_decoded_size(text) bytes of `out`. False, with those bytes unspecified,
// when the text is malformed or `out` is too small.
bool base64_decode_to(std::string_view text, std::span<std::uint8_t> out);
// Appends the bytes to `out`; on false `out` is left as it was.
bool base64_decode_append(std::string_view text, std::vector<std::uint8_t>& out);

}
