#pragma once
// The one way files are read whole: what is not a regular file (a directory, a device, a pipe) is refused
// with the path and the reason, and a size limit is checked before a byte is read.
//
//   auto text = read_file("tests/x.scn", max_text_file_bytes);
//   if (!text) { std::cerr << text.error() << '\n'; return 2; } // "tests/x.scn: is a directory, not a file"
//   use(*text);

#include <pitstop/base/Result.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pitstop {

// Scenario and scene files, and the documents that tools read, are never larger than this.
inline constexpr std::uintmax_t max_text_file_bytes = 16u * 1024 * 1024;

// The file's bytes; the error is "PATH: reason".
Result<std::string> read_file(const std::filesystem::path& path, std::optional<std::uintmax_t> max_bytes = std::nullopt);

}
