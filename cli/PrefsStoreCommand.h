#pragma once
// `pitstop prefs --store PATH WORD VALUE...`: opens a device's preference store and runs one word of
// PrefsCommand or TypedPrefsCommand on it.
//
// Everything after the word is a value, never an option: "-5" is a number, "" an empty string, "--help" a
// string. Words that only read open the store for reading: they never create the file and work on a file
// the user may not write. A store that cannot be opened is an error (exit 2), never a silent empty store.

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_prefs_store_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
