#pragma once
// The one way files are read whole: what is not a regular file (a directory, a device, a pipe) is refused
// with the path and the reason, and every read has a size limit, checked on the file's size before a byte is
// read and again while reading (a file that grows meanwhile is held to it).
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

// Any other file read whole: a served body, a scene's picture asset, a file copied into the data folder, a
// data-folder file the game reads back.
inline constexpr std::uintmax_t max_file_bytes = 64u * 1024 * 1024;

// The file's bytes; the error is "PATH: reason" ("PATH: 21474836480 bytes, more than the 64 MiB a file may
// hold here").
Result<std::string> read_file(const std::filesystem::path& path, std::uintmax_t max_bytes = max_file_bytes);

// The same, nothing when the file cannot be read (for callers that give their own message).
std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::uintmax_t max_bytes = max_file_bytes);

}
