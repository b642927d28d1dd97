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
// missing key or a write the store refused, 2 for a malformed command (with a message on `err`), and no
// status when args[0] is none of the words above, so that the caller can try its other commands.

#include <pitstop/base/Result.h>
#include <pitstop/services/PrefStore.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

std::optional<int> run_prefs_command(PrefStore& store, std::span<const std::string> args, std::ostream& out, std::ostream& err);

// A command word of `pitstop prefs`, for its help and for choosing how the store is opened.
struct PrefsWord {
    std::string name;
    std::string arguments;   // what follows the word, as the usage line shows it
    std::string description; // one line
    bool reads_only = false; // never writes, so the store is opened for reading
};
// The words above.
std::vector<PrefsWord> prefs_words();

// A float as the commands take it: a decimal number a float holds, or NaN, Infinity, -Infinity as they print.
Result<float> parse_pref_float(std::string_view word);

// "prefs: the store refused the write: REASON", the reason when the store gives one.
std::string store_refusal_message(const std::string& why);

}
