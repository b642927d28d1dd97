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
// is rejected as a whole. Nothing else is looked at: text before the wrapper, between the entries and after
// the last brace (a call around the document, a note after it) is the server's; what an entry holds is
// checked by the entry reader, which refuses anything but one JSON object. A text with no '{' has no entries.
// The indices count UTF-16 units of the text (a character outside the Basic Multilingual Plane is two), the
// unit in which the server measures its strings, with a byte sequence that is not UTF-8 counted as the one
// replacement character a text decoder makes of it; the texts are cut by bytes. One pass over the text.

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
