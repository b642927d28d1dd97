#pragma once
// A whole file's bytes, or nothing when it cannot be read.

#include <filesystem>
#include <optional>
#include <string>

namespace pitstop {

std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}
