#pragma once
// `pitstop live --serve DIR`: every regular file under DIR becomes a route of the loopback server, at
// PREFIX/RELATIVE_PATH. A file that is valid UTF-8 text is a template, as a scenario's `serve PATH template
// FILE`: each "${server}" in it becomes `base` (the address the game reaches the folder at); any other file
// (a picture) is served byte for byte. A link to a file is served when the file it leads to is in DIR too;
// a link out of DIR is refused, and links to folders are not followed. Each file holds at most
// max_file_bytes (64 MiB), the folder at most max_served_folder_bytes: the files are held in memory.
//
//   auto served = serve_folder(server, "docs", "/" + token, server.base_url() + "/" + token);

#include <pitstop/base/Result.h>
#include <pitstop/platform/sim/SimRoute.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace pitstop {

inline constexpr std::uintmax_t max_served_folder_bytes = 256u * 1024 * 1024;

// The number of files served, or what could not be read.
Result<int> serve_folder(RouteServer& server, const std::filesystem::path& folder, const std::string& prefix,
    const std::string& base);

}
