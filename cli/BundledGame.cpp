/*
 * Tries "game" under the working directory first, then the folder two levels above the running
 * binary, and returns the first that holds the marker.
 */
#include <pitstop/cli/BundledGame.h>

#include <vector>

namespace pitstop {

namespace fs = std::filesystem;

std::optional<fs::path> bundled_game(std::string_view marker)
{
    std::error_code ec;
    std::vector<fs::path> candidates { "game" };
    auto self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        candidates.push_back(self.parent_path().parent_path() / "game");
    for (const auto& c : candidates)
        if (fs::exists(c / marker, ec))
            return c;
    return std::nullopt;
}

}
