/*
 * Splits the arguments at the command word, giving CLI11 the part up to it and keeping the rest as
 * raw values. The word is then looked up in the joined word lists to choose how the store is
 * opened. The typed commands are tried first, then the plain ones, and the first to return a
 * status decides the exit status.
 */
#include <pitstop/cli/PrefsStoreCommand.h>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/cli/PrefsCommand.h>
#include <pitstop/cli/TypedPrefsCommand.h>
#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include <ostream>

namespace pitstop {

namespace {

// The position of the command word: the first word that is neither an option nor --store's value.
std::size_t word_position(std::span<const std::string> args)
{
    // For `--store p.db set k int -5` the position is 2, the word `set`. `--store=p.db` is a
    // single argument and takes the second branch. A closing --store without a value steps past
    // the end, which the caller's std::min brings back to args.size().
    std::size_t i = 0;
    while (i < args.size()) {
        const auto& a = args[i];
        if (a == "--store")
            i += 2;
        else if (!a.empty() && a[0] == '-')
            ++i;
        else
            break;
    }
    return i;
}

}

int run_prefs_store_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop prefs",
        "Read and change a device's preference store (an SQLite file). Every argument after the command word "
        "is a value, so negative numbers and empty strings need no escaping.");
    std::string path;
    app->add_option("--store", path, "the store file")->required()->type_name("PATH");
    app->require_subcommand(1);
    auto words = prefs_words();
    auto typed = typed_prefs_words();
    words.insert(words.end(), typed.begin(), typed.end());
    for (const auto& w : words)
        add_word(*app, w.name, (w.arguments.empty() ? "" : w.arguments + ": ") + w.description);

    // The values are kept from CLI11, which would read "-5" or "--help" as options.
    auto at = std::min(word_position(args) + 1, args.size());
    // In that example `at` is 3: CLI11 sees `--store p.db set`, and `k int -5` is left for the
    // command.
    if (auto status = parse_command(*app, args.first(at), out, err))
        return *status;
    const std::string& word = app->get_subcommands().front()->get_name();
    // The first entry is just a starting value: the parsed word was registered from this same
    // list, so the loop finds its match.
    const auto* chosen = &words.front();
    for (const auto& w : words)
        if (w.name == word)
            chosen = &w;

    auto opened = chosen->reads_only ? SqlitePrefStore::open_read_only(path) : SqlitePrefStore::open(path);
    if (!opened) {
        err << "pitstop prefs: " << path << ": cannot be used as a preference store (" << opened.error() << ")\n";
        return kExitUsage;
    }
    auto& store = *opened;
    std::vector<std::string> command { word };
    command.insert(command.end(), args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
    // The word is one of the two lists', so one of them takes it.
    auto status = run_typed_prefs_command(*store, command, out, err);
    if (!status)
        status = run_prefs_command(*store, command, out, err);
    return status.value_or(kExitUsage);
}

}
