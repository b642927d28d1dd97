/*
 * Writes each address to the given stream; nothing is opened.
 */
#include "ConsoleUrlOpener.h"

namespace host {

void ConsoleUrlOpener::open(std::string_view url) { out_ << "host: open " << url << "\n"; }

}
