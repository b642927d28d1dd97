#pragma once
// Cuts the ad configuration document into its entries by braces alone, without parsing it as JSON:
//
//   std::string why;
//   if (auto entries = scan_ad_config(text, &why))
//       for (auto& e : *entries) use(e.text);   // "{...}", braces included, in document order
//
// The first '{' opens a wrapper; every later '{' opens an entry; the closing braces pair with the entries'
// openings in document order, and those left over (the wrapper's own) are skipped. Entries must therefore
// be flat objects with no brace inside a string. A text with an entry that gets no closing brace, or whose
// closing brace comes before its opening, is rejected as a whole. A text with no '{' has no entries.

#include "ads/server/JsonStringInitialAndFinalIndex.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

struct AdConfigScan {
    std::vector<JsonStringInitialAndFinalIndex> indices;
    std::vector<std::string> texts; // one per index, the substring from start to end, braces included
};

std::optional<AdConfigScan> scan_ad_config(std::string_view text, std::string* error = nullptr);

}
