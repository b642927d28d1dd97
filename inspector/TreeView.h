#pragma once
// The Screen panel's data: the live object tree of the app run, as JSON.
//
//   {"scene": "MainMenu", "objects": [{"name", "path", "active", "self", "components": [{"type",
//     "enabled", "fields": {...}}], "text"?, "picture"?: {"asset", "downloaded", "width", "height", "id"},
//     "button"?: {"pressable"}, "children": [...]}]}
//
// A picture's id stays the same while the object shows the same picture. A button is pressable when a scenario `press` would be taken: active in the hierarchy and enabled.

#include <pitstop/base/Picture.h>
#include <pitstop/engine/Forward.h>

#include <nlohmann/json.hpp>

#include <string_view>

namespace pitstop {

nlohmann::json tree_json(const Engine& engine);

// The picture an object shows (Image, RawImage or SpriteRenderer), or null.
PictureRef picture_at(const Engine& engine, std::string_view path);

}
