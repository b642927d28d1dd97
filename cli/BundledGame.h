#pragma once
// The bundled game folder: "game" in the working directory, or beside the build folder of this binary,
// recognised by a file it holds ("demo.scn", "inspect.scn").

#include <filesystem>
#include <optional>
#include <string_view>

namespace pitstop {

std::optional<std::filesystem::path> bundled_game(std::string_view marker);

}
