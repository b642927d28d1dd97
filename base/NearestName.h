#pragma once
// The name a mistyped word most likely meant, for "did you mean" hints.
//
//   nearest_name("Canvs", {"Canvas", "Camera"}); // "Canvas"
//   nearest_name("Zebra", {"Canvas"});           // nullopt: nothing close enough
//
// Close enough is an edit distance (insertions, deletions, substitutions, a swap of neighbours, ignoring
// case) of at most a third of the word's length, and at least 1; ties go to the first candidate given.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pitstop {

std::size_t edit_distance(std::string_view a, std::string_view b);
std::optional<std::string> nearest_name(std::string_view word, std::span<const std::string> candidates);

}
