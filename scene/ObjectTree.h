#pragma once
// The live objects of an app run as text, for the scenario's `dump` and for the hints of a path that names
// nothing.
//
//   std::cout << object_tree(engine, "Canvas");
//   //   Canvas
//   //     Coins  [Text "10"]
//   //     Panel (inactive)  [Image Logo, Button]
//   missing_object_hint(engine, "Canvas/Coin"); // "Canvas has Coins, Panel; did you mean Canvas/Coins?"

#include <pitstop/engine/Engine.h>

#include <optional>
#include <string>
#include <string_view>

namespace pitstop {

// The subtree at `path` (every root when empty), one object a line, indented two spaces a level: its name,
// "(inactive)" when it is switched off itself, "(inactive in hierarchy)" when a parent is, and its
// components with what they show (texts, pictures; "(disabled)" when off). Nullopt when nothing is there.
std::optional<std::string> object_tree(const Engine& engine, std::string_view path = {});

// For a path that names no object: the children of the deepest part that exists (or the roots) and the
// nearest name, if one is close.
std::string missing_object_hint(const Engine& engine, std::string_view path);

}
