#include <pitstop/cli/ServedFolder.h>

#include <pitstop/base/PrintableText.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/scene/ServerTemplate.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// Whether `path` (canonical) is `root` (canonical) or lies below it.
bool inside(const fs::path& path, const fs::path& root)
{
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

}

Result<int> serve_folder(RouteServer& server, const fs::path& folder, const std::string& prefix,
    const std::string& base)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Error { folder.string() + ": not a folder" };
    auto root = fs::canonical(folder, ec);
    if (ec)
        return Error { folder.string() + ": " + ec.message() };
    // First what is served and how large it is, so that every refusal comes before a byte is read.
    struct File {
        fs::path route, source;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    const auto too_much = Error { folder.string() + ": its files hold more than the "
        + std::to_string(max_served_folder_bytes / (1024 * 1024)) + " MiB a served folder may hold" };
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // A link is served only when what it names is in the folder too: the folder is what the user chose to
        // publish, and a link out of it would publish whatever it points at. The file is read by its resolved
        // name, so the link is followed once, here.
        auto source = it->path();
        if (it->is_symlink(ec)) {
            auto target = fs::canonical(source, ec);
            if (ec)
                return Error { source.string() + ": " + ec.message() };
            if (!inside(target, root))
                return Error { source.string() + ": a link to " + target.string()
                    + ", outside the served folder; only links within it are served" };
            source = target;
        }
        if (auto size = fs::file_size(source, ec); !ec && (total += size) > max_served_folder_bytes)
            return too_much;
        files.push_back({ prefix + "/" + it->path().lexically_relative(folder).generic_string(), source });
    }
    if (ec)
        return Error { folder.string() + ": " + ec.message() };
    total = 0;
    for (const auto& file : files) {
        auto body = read_file(file.source, max_file_bytes);
        if (!body)
            return Error { body.error() };
        // Files that grew since they were listed are held to the folder's limit too.
        if ((total += body->size()) > max_served_folder_bytes)
            return too_much;
        SimRoute route;
        route.body = is_valid_utf8(*body) ? expand_server_template(*body, base) : std::move(*body);
        server.serve(file.route, std::move(route));
    }
    return static_cast<int>(files.size());
}

}
