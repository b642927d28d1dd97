#pragma once
// The Player data and Log panels' data.
//
//   prefs_json(store) -> {"coins": N, "guns": [..], "entries": [{"key", "kind": "int"|"float"|"string",
//       "value", "array"?: {"type": "Int32", "values": [...]}}]}
//   log_json(log, since, limit) -> {"total": N, "from": since, "lines": [{"frame", "time", "level", "text"}]}

#include <pitstop/base/Forward.h>
#include <pitstop/services/Forward.h>

#include <nlohmann/json.hpp>

#include <cstddef>

namespace pitstop {

nlohmann::json prefs_json(PrefStore& store);
nlohmann::json log_json(const Log& log, std::size_t since, std::size_t limit);

}
