#include <pitstop/base/ReadFile.h>

#include <fstream>
#include <sstream>

namespace pitstop {

std::optional<std::string> read_whole_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(s).str();
}

}
