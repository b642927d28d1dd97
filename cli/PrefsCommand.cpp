#include <pitstop/cli/PrefsCommand.h>

#include <pitstop/base/Log.h>

#include <nlohmann/json.hpp>

#include <charconv>

namespace pitstop {

namespace {

std::string value_text(const PrefValue& value)
{
    if (auto* i = std::get_if<std::int32_t>(&value))
        return std::to_string(*i);
    if (auto* f = std::get_if<float>(&value))
        return format_number(*f);
    return std::get<std::string>(value);
}

const char* kind_name(const PrefValue& value)
{
    switch (value.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
    }
}

template<class T>
std::optional<T> parse_whole(const std::string& text)
{
    T value {};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<PrefValue> parse_value(const std::string& kind, const std::string& text)
{
    if (kind == "int") {
        if (text == "true")
            return PrefValue(std::int32_t(1));
        if (text == "false")
            return PrefValue(std::int32_t(0));
        if (auto v = parse_whole<std::int32_t>(text))
            return PrefValue(*v);
    } else if (kind == "float") {
        if (auto v = parse_whole<float>(text))
            return PrefValue(*v);
    } else if (kind == "string") {
        return PrefValue(text);
    }
    return std::nullopt;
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

std::string store_refusal_message(const std::string& why)
{
    return "prefs: the store refused the write" + (why.empty() ? std::string() : ": " + why);
}

int run_prefs_command(PrefStore& store, std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return -1;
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
        nlohmann::json all = nlohmann::json::object();
        for (const auto& entry : store.entries())
            std::visit([&](const auto& v) { all[entry.key] = nlohmann::json::array({ kind_name(entry.value), v }); },
                entry.value);
        out << all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return 0;
    }
    if (command == "get") {
        if (args.size() != 2)
            return usage(err, "usage: get KEY");
        auto value = store.get(args[1]);
        if (!value)
            return 1;
        out << value_text(*value) << '\n';
        return 0;
    }
    if (command == "set") {
        if (args.size() != 4)
            return usage(err, "usage: set KEY int|float|string VALUE");
        const std::string& kind = args[2];
        if (kind != "int" && kind != "float" && kind != "string")
            return usage(err, "the kind must be int, float or string, not \"" + kind + "\"");
        auto value = parse_value(kind, args[3]);
        if (!value)
            return usage(err, "\"" + args[3] + "\" is not a" + (kind == "int" ? "n int" : " float"));
        PrefWrite write { args[1], std::move(value) };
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
    return -1;
}

}
