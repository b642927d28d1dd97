#pragma once
// Cuts the ad configuration document into its entries by braces alone, without parsing it as JSON:
//
//   auto scan = scan_ad_config(text);
//   if (!scan) report(scan.error());
//   for (auto entry : scan->texts) use(entry);      // "{...}", braces included, in document order
//
// The texts are views into `text`: keep it alive as long as them. The first '{' opens a wrapper; every
// later '{' opens an entry; the closing braces pair with the entries' openings in document order, and those
// left over (the wrapper's own) are skipped. Entries must therefore be flat objects with no brace inside a
// string. A text with an entry that gets no closing brace, or whose closing brace comes before its opening,
// is rejected as a whole, and so is a text that is not valid UTF-8, holds a NUL byte anywhere (the JSON
// library would take it for the end of the text) or holds anything but white space after its last closing
// brace. A text with no '{' has no entries.
// The indices count UTF-16 units of the text (a character outside the Basic Multilingual Plane is two), the
// unit in which the server measures its strings; the texts are cut by bytes. One pass over the text.

#include <pitstop/base/Result.h>
#include <pitstop/ads/server/JsonStringInitialAndFinalIndex.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

struct AdConfigScan {
    std::vector<JsonStringInitialAndFinalIndex> indices;
    std::vector<std::string_view> texts; // one per index, from start to end, braces included
};

Result<AdConfigScan> scan_ad_config(std::string_view text);

}
