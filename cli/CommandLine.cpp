#include <pitstop/cli/CommandLine.h>

#include <pitstop/base/NearestName.h>

#include <pitstop_version.h>


namespace pitstop {

std::string version_text() { return std::string("pitstop ") + PITSTOP_VERSION + " (commit " + PITSTOP_COMMIT + ")"; }

std::unique_ptr<CLI::App> make_command(const std::string& name, const std::string& description)
{
    auto app = std::make_unique<CLI::App>(description, name);
    app->set_version_flag("--version", version_text(), "print the version and the commit, then stop");
    app->set_help_flag("-h,--help", "print this help, then stop");
    app->get_formatter()->column_width(34);
    app->get_formatter()->label("SUBCOMMAND", "WORD");
    app->get_formatter()->label("TEXT", "VALUE");
    // An unknown word is reported by parse_command with a suggestion, not consumed.
    app->allow_extras(false);
    return app;
}

CLI::App* add_word(CLI::App& app, const std::string& name, const std::string& description)
{
    auto* word = app.add_subcommand(name, description);
    word->group("Command words");
    return word;
}

namespace {

std::string full_name(const CLI::App& app)
{
    std::string name = app.get_name();
    for (auto* parent = app.get_parent(); parent; parent = parent->get_parent())
        name = parent->get_name() + " " + name;
    return name;
}

// The subcommand being parsed when the error arose: the last one selected, level by level.
const CLI::App& deepest(const CLI::App& app)
{
    const CLI::App* at = &app;
    while (!at->get_subcommands().empty())
        at = at->get_subcommands().back();
    return *at;
}

std::string unknown_word_message(const CLI::App& app, const std::string& word)
{
    std::vector<std::string> candidates;
    if (!word.empty() && word[0] == '-') {
        for (const auto* option : app.get_options())
            for (const auto& n : option->get_lnames())
                candidates.push_back("--" + n);
    } else {
        for (const auto* sub : app.get_subcommands([](const CLI::App*) { return true; }))
            candidates.push_back(sub->get_name());
    }
    std::string message = "unknown " + std::string(word.size() > 1 && word[0] == '-' ? "option" : "word") + " \""
        + word + "\"";
    if (auto near = nearest_name(word, candidates))
        message += "; did you mean \"" + *near + "\"?";
    return message;
}

}

std::optional<OutputFile> open_output(const CLI::App& app, const std::string& option, const std::string& path,
    std::span<const std::filesystem::path> inputs, std::ostream& err, OutputFile::Mode mode, int permissions)
{
    auto file = OutputFile::open(option, path, inputs, mode, permissions);
    if (!file) {
        err << full_name(app) << ": " << file.error() << "\n";
        return std::nullopt;
    }
    return std::move(*file);
}

std::vector<std::filesystem::path> store_files(const std::string& store)
{
    return { store, store + "-wal", store + "-shm", store + "-journal" };
}

int usage_error(const CLI::App& app, const std::string& message, std::ostream& err)
{
    auto name = full_name(app);
    err << name << ": " << message << "\n"
        << "run \"" << name << " --help\" for its options\n";
    return kExitUsage;
}

std::optional<int> parse_command(CLI::App& app, std::span<const std::string> args, std::ostream& out,
    std::ostream& err)
{
    // CLI11 takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        out.flush();
        return kExitDone;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        out.flush();
        return kExitDone;
    } catch (const CLI::CallForVersion&) {
        out << version_text() << "\n";
        out.flush();
        return kExitDone;
    } catch (const CLI::ParseError& e) {
        const auto& at = deepest(app);
        // An unknown word is the likelier cause of whatever else went wrong (a missing subcommand, say).
        auto extras = at.remaining();
        if (!extras.empty())
            return usage_error(at, unknown_word_message(at, extras.front()), err);
        std::string message = e.what();
        if (auto* required = dynamic_cast<const CLI::RequiredError*>(&e); required
            && message.find("subcommand") != std::string::npos) {
            std::string words;
            for (const auto* sub : at.get_subcommands([](const CLI::App*) { return true; }))
                words += (words.empty() ? "" : ", ") + sub->get_name();
            message = "a command word is needed: " + words;
        }
        return usage_error(at, message, err);
    }
    return std::nullopt;
}

}
