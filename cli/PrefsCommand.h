#pragma once
// `pitstop prefs`: looks at and changes a preference store from the command line.
//
//   dump                            one line per key, sorted: KEY KIND VALUE (KIND is int, float or string)
//   dump-json                       one JSON object: {"KEY": [KIND, VALUE], ...}
//   get KEY                         the value alone; a missing key prints nothing and gives 1
//   set KEY int|float|string VALUE  an int is decimal or true / false (1 / 0)
//   delete KEY
//
// Every word after the command word is taken as it is, never as an option ("-5" is a number, "" an empty
// string). Floats print in the shortest form that reads back the same. Returns 0 on success, 1 for a
// missing key or a write the store refused, 2 for a malformed command (with a message on `err`), and -1
// when args[0] is none of the words above, so that the caller can try its other commands.

#include <pitstop/services/PrefStore.h>

#include <ostream>
#include <span>
#include <string>

namespace pitstop {

int run_prefs_command(PrefStore& store, std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
