#include <pitstop/inspector/CommandFiles.h>

namespace pitstop {

namespace fs = std::filesystem;

std::vector<std::size_t> command_file_words(const std::vector<std::string>& w)
{
    std::vector<std::size_t> out;
    if (w.empty())
        return out;
    const auto& c = w[0];
    if ((c == "game" || c == "include") && w.size() > 1) {
        out.push_back(1);
    } else if (c == "file" && w.size() > 3 && w[1] == "copy") {
        out.push_back(3);
    } else if (c == "expect" && w.size() > 4 && w[1] == "file" && w[3] == "same") {
        out.push_back(4);
    } else if (c == "serve") {
        // The route's keys, as the runner reads them: two-word keys until the body.
        for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
            if (w[i] == "file" || w[i] == "template") {
                out.push_back(i + 1);
                break;
            }
            if (w[i] != "status" && w[i] != "after" && w[i] != "reset" && w[i] != "truncate" && w[i] != "stall")
                break;
        }
    }
    return out;
}

namespace {

// The files a parsed command reads, as written.
std::vector<std::string> files_read(const ScenarioCommandValue& command)
{
    using namespace scenario;
    if (auto* copy = std::get_if<FileCopy>(&command))
        return { copy->source };
    if (auto* serve = std::get_if<Serve>(&command); serve && serve->body != Serve::Body::Given)
        return { serve->source };
    if (auto* expect = std::get_if<ExpectFile>(&command); expect && expect->kind == ExpectFile::Kind::Same)
        return { expect->argument };
    return {};
}

}

Result<void> check_inside(const fs::path& folder, const ScenarioCommand& parsed)
{
    const auto& command = parsed.command;
    if (std::holds_alternative<scenario::Game>(command))
        return Error { "the game folder is chosen when the inspector starts" };
    std::error_code ec;
    auto root = fs::weakly_canonical(folder, ec);
    if (ec)
        return Error { folder.string() + ": " + ec.message() };
    auto files = files_read(command);
    for (auto i : command_file_words(parsed.words))
        files.push_back(parsed.words[i]);
    for (const auto& file : files) {
        auto resolved = fs::weakly_canonical(root / file, ec);
        if (ec)
            return Error { file + ": " + ec.message() };
        auto [end, rest] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        if (end != root.end())
            return Error { file + ": outside the game folder " + root.string() };
    }
    return {};
}

std::vector<std::string> with_absolute_files(const fs::path& base, std::vector<std::string> words)
{
    for (auto i : command_file_words(words))
        words[i] = fs::absolute(base / words[i]).lexically_normal().string();
    return words;
}

}
