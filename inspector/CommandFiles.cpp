#include <pitstop/inspector/CommandFiles.h>

#include <pitstop/base/ReadFile.h>

#include <algorithm>
#include <set>
#include <string_view>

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

namespace {

bool inside(const fs::path& root, const fs::path& resolved)
{
    auto [end, rest] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return end == root.end();
}

// One command, its files relative to `base`; `root` is the game folder, resolved. A name is joined and
// made normal as the session does before it opens the file (so "link/../x" is "x"), then resolved.
Result<void> check_command(const fs::path& root, const fs::path& base, const ScenarioCommand& parsed)
{
    const auto& command = parsed.command;
    if (std::holds_alternative<scenario::Game>(command))
        return Error { "the game folder is chosen when the inspector starts" };
    auto files = files_read(command);
    for (auto i : command_file_words(parsed.words))
        files.push_back(parsed.words[i]);
    for (const auto& file : files) {
        std::error_code ec;
        auto resolved = fs::weakly_canonical((base / file).lexically_normal(), ec);
        if (ec)
            return Error { file + ": " + ec.message() };
        if (!inside(root, resolved))
            return Error { file + ": outside the game folder " + root.string() };
    }
    return {};
}

// How many included files one command may bring in, counting each name once: more is refused rather than
// read (names through a link back to their own folder never end).
constexpr std::size_t max_included_files = 1000;

// Every command of an included file (already known to be inside the folder), and of the files it includes in
// turn, is held to the same rule, from the folder the parser gives its commands (the name as written, a
// link not followed); each name is read once, however often it is included (a cycle is the parser's to
// report when the include runs).
Result<void> check_included(const fs::path& root, const fs::path& file, std::set<fs::path>& seen)
{
    if (!seen.insert(file).second)
        return {};
    if (seen.size() > max_included_files)
        return Error { file.string() + ": more than " + std::to_string(max_included_files) + " files included" };
    const auto base = file.parent_path();
    auto text = read_file(file, max_text_file_bytes);
    if (!text)
        return Error { text.error() };
    std::string_view rest = *text;
    for (int number = 1; !rest.empty() || number == 1; ++number) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        auto where = file.string() + ":" + std::to_string(number) + ": ";
        auto command = parse_scenario_line(line, number);
        if (!command)
            return Error { where + command.error() };
        if (!*command)
            continue;
        if (auto checked = check_command(root, base, **command); !checked)
            return Error { where + checked.error() };
        if (auto* include = std::get_if<scenario::Include>(&(*command)->command))
            if (auto checked = check_included(root, (base / include->file).lexically_normal(), seen); !checked)
                return checked;
    }
    return {};
}

}

Result<void> check_inside(const fs::path& folder, const ScenarioCommand& parsed)
{
    std::error_code ec;
    auto root = fs::weakly_canonical(folder, ec);
    if (ec)
        return Error { folder.string() + ": " + ec.message() };
    PITSTOP_TRY(check_command(root, folder, parsed));
    if (auto* include = std::get_if<scenario::Include>(&parsed.command)) {
        std::set<fs::path> seen;
        return check_included(root, (folder / include->file).lexically_normal(), seen);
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
