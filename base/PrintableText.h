#pragma once
// Text from outside (server documents, SDK messages, file names) made safe to print on a terminal as one line.
//
//   printable_text("Promo\n\x1b[31mred")   // "Promo\\n\\x1b[31mred"
//
// Newline, tab and carriage return print as \n, \t and \r; every other C0 control, DEL and the C1 controls
// (U+0080 to U+009F) print as \xNN (a C1 control by its code point); a byte that is not part of valid UTF-8
// prints as \xNN. Everything else, a backslash included, is kept as it is, so texts without controls print
// unchanged.

#include <string>
#include <string_view>

namespace pitstop {

std::string printable_text(std::string_view text);

// True when every byte of `text` is part of a valid UTF-8 sequence (no overlong forms or surrogates).
bool is_valid_utf8(std::string_view text);

}
