#pragma once
// Lengths of UTF-8 text in UTF-16 code units. The typed string arrays were first written on a platform whose
// strings are UTF-16, and their headers keep those lengths, so text stored here as UTF-8 is measured and cut
// the same way: a character outside the Basic Multilingual Plane counts two units.
//
//   if (auto units = utf16_length(text)) ...             // nullopt: not valid UTF-8
//   if (auto bytes = utf8_prefix_bytes(rest, 3)) ...      // the first 3 units of rest, in bytes
//   if (auto c = utf8_character_at(text, pos)) pos += c->bytes, unit += c->units;

#include <cstddef>
#include <optional>
#include <string_view>

namespace pitstop {

struct Utf8Character {
    std::size_t bytes; // 1 to 4
    std::size_t units; // 1, or 2 for a character outside the Basic Multilingual Plane
};

// The well-formed UTF-8 character that starts at byte `pos` of `text`; nullopt when none starts there
// (overlong forms, surrogates, stray or missing continuation bytes, `pos` at the end).
std::optional<Utf8Character> utf8_character_at(std::string_view text, std::size_t pos);

// The UTF-16 length of valid UTF-8 text; nullopt for anything else (overlong forms, surrogates, stray bytes).
std::optional<std::size_t> utf16_length(std::string_view text);

// The number of bytes at the start of `text` that hold exactly `units` UTF-16 units. nullopt when the text
// is shorter, is not valid UTF-8 there, or the cut would fall between the two halves of a surrogate pair.
std::optional<std::size_t> utf8_prefix_bytes(std::string_view text, std::size_t units);

}
