/*
 * Turns a command's words into parsed options, or into an exit status with a message in the
 * program's own wording. A command builds its app with make_command, attaches words and options,
 * then calls parse_command, which hands the words to CLI11 and catches what it throws. The strict
 * number options take their value as text and refuse it through refuse_value, so those refusals
 * travel the same route as CLI11's own errors. On an error the message is reworded first, then
 * matched to the app that owns the option, and usage_error prints it.
 */
#include <pitstop/cli/CommandLine.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/NearestName.h>

#include <pitstop_version.h>

#include <regex>


namespace pitstop {

std::string version_text() { return std::string("pitstop ") + PITSTOP_VERSION + " (commit " + PITSTOP_COMMIT + ")"; }

std::unique_ptr<CLI::App> make_command(const std::string& name, const std::string& description)
{
    auto app = std::make_unique<CLI::App>(description, name);
    app->set_version_flag("--version", version_text(), "print the version and the commit, then stop");
    app->set_help_flag("-h,--help", "print this help, then stop");
    app->get_formatter()->column_width(34);
    // Labels affect the help text only. CLI11's error messages keep their own terms, so
    // parse_command can still look for "subcommand" in them.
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

void refuse_value(const std::string& name, const std::string& message)
{
    // ValidationError is a ParseError, so throwing it from an option's callback lands in the last
    // handler of parse_command and ends as a usage error.
    throw CLI::ValidationError(name, message);
}

namespace {

Result<double> finite_word(const std::string& word, double low, double high, LowBound bound)
{
    if (bound == LowBound::Allowed)
        return parse_finite(word, low, high);
    // The reader's range includes both ends, so an excluded low bound is tested here instead. With
    // low 0, the word "0" parses and is then refused as "must be above 0", while 0.001 passes.
    auto value = parse_finite(word, std::numeric_limits<double>::lowest(), high);
    if (value && *value <= low)
        return Error { strict_number_detail::quoted(word) + " is out of range: it must be above " + format_number(low) };
    return value;
}

// The option is registered as text so that CLI11 does no number conversion. The store runs only
// after the word has passed, which leaves the caller's default in place on a refusal.
template <class Store>
CLI::Option* finite_option(CLI::App& app, const std::string& name, Store store, double low, double high,
    const std::string& description, LowBound bound)
{
    auto* option = app.add_option_function<std::string>(
        name,
        [store, name, low, high, bound](const std::string& word) {
            auto parsed = finite_word(word, low, high, bound);
            if (!parsed)
                refuse_value(name, parsed.error());
            store(*parsed);
        },
        description);
    return option->type_name("N");
}

}

CLI::Option* add_finite_option(CLI::App& app, const std::string& name, double& value, double low, double high,
    const std::string& description, LowBound bound)
{
    // The lambda keeps a reference to the caller's variable, which must therefore outlive the
    // parse.
    return finite_option(app, name, [&value](double v) { value = v; }, low, high, description, bound);
}

CLI::Option* add_finite_option(CLI::App& app, const std::string& name, std::optional<double>& value, double low,
    double high, const std::string& description, LowBound bound)
{
    return finite_option(app, name, [&value](double v) { value = v; }, low, high, description, bound);
}

namespace {

// Walks up the parents and puts each name in front, so word "add" of app "pitstop x" gives
// "pitstop x add".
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
    // Without a filter, get_subcommands returns the words that were selected in this parse, not
    // those defined.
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
        // The filter that accepts everything makes CLI11 return the defined subcommands rather
        // than the selected ones, which is what a suggestion needs.
        for (const auto* sub : app.get_subcommands([](const CLI::App*) { return true; }))
            candidates.push_back(sub->get_name());
    }
    // A lone "-" is called a word, since an option needs at least one character after the dash.
    std::string message = "unknown " + std::string(word.size() > 1 && word[0] == '-' ? "option" : "word") + " \""
        + word + "\"";
    if (auto near = nearest_name(word, candidates))
        message += "; did you mean \"" + *near + "\"?";
    return message;
}

// The command an error belongs to: the one owning the option the message starts with (a parent's option
// given after a command word is still the parent's), else the command being parsed.
const CLI::App& owner_of(const CLI::App& at, const std::string& message)
{
    // Cuts at the first colon or space, whichever comes first: both "--jobs: ..." and "--seeds
    // given twice" yield the option's name. Rewordings must therefore keep the option at the start
    // of the message.
    auto name = message.substr(0, message.find_first_of(": "));
    // Messages such as "a command word is needed" or one that begins with a positional's name have
    // no option to look up and stay with the app being parsed.
    if (name.size() < 2 || name[0] != '-')
        return at;
    for (const CLI::App* app = &at; app; app = app->get_parent())
        if (app->get_option_no_throw(name))
            return *app;
    return at;
}

// CLI11's own refusals in the words of the person who typed the command; a text not listed stays as CLI11 says it.
std::string in_users_words(const std::string& message)
{
    // These patterns follow CLI11's message texts exactly. If a text stops matching, nothing
    // fails: the message is just shown in CLI11's wording.
    static const std::regex repeated(R"(^(\S+): At Most 1 required but received (\d+)$)");
    static const std::regex too_many(R"(^(\S+): At Most (\d+) required but received (\d+)$)");
    static const std::regex missing(R"(^(\S+): \d+ required .* missing$)");
    static const std::regex not_member(R"(^(\S+): (.*) not in \{(.*)\}$)");
    static const std::regex unconverted(R"(^Could not convert: (\S+) = (.*)$)");
    static const std::regex no_file(R"(^(\S+): File does not exist: (.*)$)");
    static const std::regex no_folder(R"(^(\S+): Directory does not exist: (.*)$)");
    static const std::regex folder_not_file(R"(^(\S+): File is actually a directory: (.*)$)");
    static const std::regex file_not_folder(R"(^(\S+): Directory is actually a file: (.*)$)");
    auto quoted = [](const std::string& word) { return strict_number_detail::quoted(word); };
    std::smatch m;
    // Must be tested before too_many, which also matches a limit of 1. "--seeds: At Most 1
    // required but received 2" becomes "--seeds given twice; give it once".
    if (std::regex_match(message, m, repeated))
        return m[1].str() + (m[2] == "2" ? " given twice" : " given " + m[2].str() + " times") + "; give it once";
    if (std::regex_match(message, m, too_many))
        return m[1].str() + " takes at most " + m[2].str() + " values, not " + m[3].str();
    if (std::regex_match(message, m, missing))
        return m[1].str() + " needs a value";
    if (std::regex_match(message, m, not_member)) {
        // CLI11 joins the choices with bare commas, so "admob,unity" is shown as "admob, unity".
        auto choices = std::regex_replace(m[3].str(), std::regex(","), ", ");
        return m[1].str() + ": " + quoted(m[2].str()) + " is not one of " + choices;
    }
    if (std::regex_match(message, m, unconverted))
        return m[1].str() + ": " + quoted(m[2].str()) + " is not a value it takes";
    if (std::regex_match(message, m, no_file))
        return m[1].str() + ": there is no file " + m[2].str();
    if (std::regex_match(message, m, no_folder))
        return m[1].str() + ": there is no folder " + m[2].str();
    if (std::regex_match(message, m, folder_not_file))
        return m[1].str() + ": " + m[2].str() + " is a folder, not a file";
    if (std::regex_match(message, m, file_not_folder))
        return m[1].str() + ": " + m[2].str() + " is a file, not a folder";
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
    // SQLite forms the side names by appending to the whole file name, extension included:
    // "prefs.sqlite" has "prefs.sqlite-wal". They are listed whether or not they exist yet.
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
    // The help and version exceptions are ParseErrors too, so their handlers have to stand before
    // the general one, or a request for help would be reported as a usage error.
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
        std::string message = in_users_words(e.what());
        // RequiredError is also thrown for a missing option, so the text decides whether a command
        // word is what is lacking.
        if (auto* required = dynamic_cast<const CLI::RequiredError*>(&e); required
            && message.find("subcommand") != std::string::npos) {
            std::string words;
            for (const auto* sub : at.get_subcommands([](const CLI::App*) { return true; }))
                words += (words.empty() ? "" : ", ") + sub->get_name();
            message = "a command word is needed: " + words;
        }
        // The search for the owner starts at the deepest word and climbs, so the --help hint names
        // the command whose help lists the option.
        return usage_error(owner_of(at, message), message, err);
    }
    return std::nullopt;
}

}
