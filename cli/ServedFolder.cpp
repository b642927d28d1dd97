#include <pitstop/cli/ServedFolder.h>

#include <pitstop/base/PrintableText.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/scene/ServerTemplate.h>

#include <system_error>

namespace pitstop {

namespace fs = std::filesystem;

Result<int> serve_folder(RouteServer& server, const fs::path& folder, const std::string& prefix,
    const std::string& base)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Error { folder.string() + ": not a folder" };
    int served = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        auto body = read_file(it->path());
        if (!body)
            return Error { body.error() };
        SimRoute route;
        route.body = is_valid_utf8(*body) ? expand_server_template(*body, base) : std::move(*body);
        server.serve(prefix + "/" + it->path().lexically_relative(folder).generic_string(), std::move(route));
        ++served;
    }
    if (ec)
        return Error { folder.string() + ": " + ec.message() };
    return served;
}

}
