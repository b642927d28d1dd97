#pragma once
// `pitstop tree --game DIR SCENE`: builds one scene of a game folder, as a scenario's `load` does, and prints
// its objects, one per line, indented by depth: NAME, "(inactive)" when its own flag is off, and its
// components' types ("Button-" for a disabled one). Templates are not placed, so they do not appear.
//
// Exit status: 0 printed; 1 the folder has no such scene; 2 the folder or the scene file cannot be read.

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_tree_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
