#pragma once
// The typed-value words of `pitstop prefs --store PATH`: reads and writes booleans, 64-bit integers,
// vectors, quaternions, colours and the typed arrays exactly as the game stores them.
//
//   pitstop prefs --store p.db set-int-array PurchasedItem 0 3 -1
//   pitstop prefs --store p.db get-int-array PurchasedItem      # one element per line
//   pitstop prefs --store p.db set-color Body 1 0 0 1           # components as separate arguments
//   pitstop prefs --store p.db type PurchasedItem               # "PurchasedItem is a Int32 array"
//
// After the command word every argument is a value, so negative numbers need no escaping. Getters print one
// element per line, its components separated by spaces, truth values as true / false and floats in their
// shortest exact form. A value the game would reject prints its log line on stderr and no element.

#include <pitstop/cli/PrefsCommand.h>
#include <pitstop/services/Forward.h>

#include <iosfwd>
#include <optional>
#include <span>
#include <string>

namespace pitstop {

// args[0] is the command word. Returns no status when it is not one of these words; otherwise the exit status:
// 0 done, 1 the value was rejected or the store refused the write, 2 wrong arguments (usage on err).
std::optional<int> run_typed_prefs_command(PrefStore& store, std::span<const std::string> args, std::ostream& out, std::ostream& err);

// The words above, in name order.
std::vector<PrefsWord> typed_prefs_words();

}
