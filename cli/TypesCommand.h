#pragma once
// `pitstop types [TYPE]`: the component types a scene file and a scenario can name, from the registry.
//
//   pitstop types            every type, one line each: NAME (N fields, N operations)
//   pitstop types Store      the type's fields (kind and default), enumeration members, operations with
//                            their argument, and class-wide fields
//
// An unknown TYPE exits 1 with the nearest name suggested.

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_types_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}
