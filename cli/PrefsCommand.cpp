/*
 * Runs one command word on an open PrefStore and prints what it finds. run_prefs_command compares
 * args[0] with the words it knows, checks the number of arguments, then reads or writes the store;
 * an unknown word gives no status, which lets the caller try elsewhere. Values are parsed
 * completely before a write is attempted, so malformed input leaves the store as it was. Input
 * mistakes return 2 through usage, refused writes 1 through refused.
 */
#include <pitstop/cli/PrefsCommand.h>

#include <pitstop/base/Log.h>
#include <pitstop/base/PrintableText.h>
#include <pitstop/base/StrictNumber.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace pitstop {

namespace {

// The last line relies on int, float and string being the kinds a PrefValue holds: std::get would
// throw for a further one.
std::string value_text(const PrefValue& value)
{
    if (auto* i = std::get_if<std::int32_t>(&value))
        return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value))
        return format_number(*f);
    return std::get<std::string>(value);
}

// Goes by position, so it depends on the order of PrefValue's alternatives: int, float, string.
// Reordering them would print wrong names without a compile error.
const char* kind_name(const PrefValue& value)
{
    switch (value.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
    }
}

// `kind` is int, float or string.
Result<PrefValue> parse_value(const std::string& kind, const std::string& text)
{
    // `true` and `false` are stored as the ints 1 and 0, so they read back as numbers. The match
    // is exact: "True" goes on to the number parser.
    if (kind == "int") {
        if (text == "true")
            return PrefValue(std::int32_t(1));
        if (text == "false")
            return PrefValue(std::int32_t(0));
        auto v = parse_whole<std::int32_t>(text);
        if (!v)
            return Error { v.error() };
        return PrefValue(*v);
    }
    if (kind == "float") {
        auto v = parse_pref_float(text);
        if (!v)
            return Error { v.error() };
        return PrefValue(*v);
    }
    // Whatever is not int or float lands here as a string, so the caller must have checked the
    // kind first.
    return PrefValue(text);
}

int usage(std::ostream& err, std::string_view message)
{
    err << "prefs: " << message << "\n";
    return 2;
}

int refused(const Result<void>& write, std::ostream& err)
{
    err << store_refusal_message(write.error()) << "\n";
    return 1;
}

}

// Must be kept in step with the comparisons in run_prefs_command. reads_only decides how the store
// is opened, so a word that writes has to carry false.
std::vector<PrefsWord> prefs_words()
{
    return {
        { "dump", "", "print every key, sorted: KEY KIND VALUE", true },
        { "dump-json", "", "print every key as one JSON object {\"KEY\": [KIND, VALUE]}", true },
        { "get", "KEY", "print the value stored under KEY (exit 1 when there is none)", true },
        { "set", "KEY int|float|string VALUE", "store VALUE under KEY as that kind", false },
        { "delete", "KEY", "remove KEY", false },
    };
}

Result<float> parse_pref_float(std::string_view word)
{
    // The three special values are matched by exact spelling before parse_finite, which takes
    // finite numbers.
    if (word == "NaN")
        return std::nanf("");
    if (word == "Infinity")
        return std::numeric_limits<float>::infinity();
    if (word == "-Infinity")
        return -std::numeric_limits<float>::infinity();
    auto v = parse_finite(word);
    if (!v)
        return Error { v.error() };
    // Compared before the cast, since converting a double beyond float's range is undefined in
    // C++. The largest float is about 3.4e38, so 1e39 is refused and -3e38 passes.
    constexpr float most = std::numeric_limits<float>::max();
    if (std::fabs(*v) > most)
        return Error { "\"" + printable_text(word) + "\" is too large for a float (at most " + format_number(most) + ")" };
    return static_cast<float>(*v);
}

std::string store_refusal_message(const std::string& why)
{
    return "prefs: the store refused the write" + (why.empty() ? std::string() : ": " + why);
}

std::optional<int> run_prefs_command(PrefStore& store, std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return std::nullopt;
    const std::string& command = args[0];
    if (command == "dump") {
        if (args.size() != 1)
            return usage(err, "dump takes no arguments");
        for (const auto& entry : store.entries())
            out << entry.key << ' ' << kind_name(entry.value) << ' ' << value_text(entry.value) << '\n';
        return 0;
    }
    if (command == "dump-json") {
        // One JSON object of [kind, value] pairs by key: what tools compare byte for byte.
        if (args.size() != 1)
            return usage(err, "dump-json takes no arguments");
        // A nlohmann object keeps its keys sorted, so the order of the output does not hang on the
        // order of entries().
        nlohmann::json all = nlohmann::json::object();
        for (const auto& entry : store.entries())
            std::visit([&](const auto& v) { all[entry.key] = nlohmann::json::array({ kind_name(entry.value), v }); },
                entry.value);
        // An indent of -1 keeps the object on one line. Bytes that are not valid UTF-8 come out as
        // the replacement character; the default handler would throw and lose the whole dump.
        out << all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return 0;
    }
    if (command == "get") {
        if (args.size() != 2)
            return usage(err, "usage: get KEY");
        auto value = store.get(args[1]);
        // Told apart from an empty string by the status: a missing key prints nothing and gives 1,
        // an empty value prints an empty line and gives 0.
        if (!value)
            return 1;
        out << value_text(*value) << '\n';
        return 0;
    }
    if (command == "set") {
        if (args.size() != 4)
            return usage(err, "usage: set KEY int|float|string VALUE");
        const std::string& kind = args[2];
        // Needed before parse_value, which would store a value of a misspelt kind such as "flaot"
        // as a string.
        if (kind != "int" && kind != "float" && kind != "string")
            return usage(err, "the kind must be int, float or string, not \"" + kind + "\"");
        auto value = parse_value(kind, args[3]);
        if (!value)
            return usage(err, value.error());
        // A batch of one: the span below points at this local, which stays alive through the call.
        PrefWrite write { args[1], std::move(*value) };
        if (auto written = store.write_batch({ &write, 1 }); !written)
            return refused(written, err);
        return 0;
    }
    if (command == "delete") {
        if (args.size() != 2)
            return usage(err, "usage: delete KEY");
        if (auto deleted = store.delete_key(args[1]); !deleted)
            return refused(deleted, err);
        return 0;
    }
    return std::nullopt;
}

}
