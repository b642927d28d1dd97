#pragma once
// Reads one outside document (ad configuration, catalogue, link and house documents, remote settings,
// scene files, scenarios' values) as standard JSON readers do: the whole text is exactly one JSON value
// with only white space around it, or it is refused.
//
//   auto doc = parse_json_text(body);
//   if (!doc) log.error(doc.error());    // "line 1, column 12: ..." where the text went wrong
//
// nlohmann's parser takes a NUL byte for the end of its input, so "{}" followed by a NUL and anything
// would read as "{}"; no valid JSON text holds a NUL, so one anywhere is refused here. `max_depth` above 0
// also refuses arrays and objects nested deeper than that, for callers that walk or write the value back
// recursively (the parse itself does not recurse).

#include <pitstop/base/Result.h>

#include <nlohmann/json.hpp>

#include <string_view>

namespace pitstop {

Result<nlohmann::json> parse_json_text(std::string_view text, int max_depth = 0);
// The same, keeping the members in document order.
Result<nlohmann::ordered_json> parse_ordered_json_text(std::string_view text, int max_depth = 0);

}
