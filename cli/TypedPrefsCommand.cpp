/*
 * Turns command words such as set-int-array into calls on TypedPrefs and prints what the getters
 * return. make_words builds a table from each word to its usage text and handler;
 * run_typed_prefs_command looks the word up, fills a Call with the key, the values and the
 * streams, and runs the handler. A handler returns 0, 1 or 2: 2 brings the usage line, and 1 the
 * store's refusal unless an error line in the log has already explained it. typed_prefs_words
 * derives the help texts from the same table.
 */
#include <pitstop/cli/TypedPrefsCommand.h>

#include <pitstop/cli/PrefsCommand.h>
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/base/Log.h>
#include <pitstop/base/PrintableText.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/services/PrefStore.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace pitstop {

namespace {

// The values are read by the strict reader, so a refusal says what is wrong with the word.
Result<int> parse_int(std::string_view s) { return parse_whole<int>(s); }

Result<std::int64_t> parse_long(std::string_view s) { return parse_whole<std::int64_t>(s); }

// Takes exactly the two words that text(bool) prints, so "True" or "1" is refused.
Result<bool> parse_bool(std::string_view s)
{
    if (s == "true")
        return true;
    if (s == "false")
        return false;
    return Error { "\"" + printable_text(s) + "\" is not true or false" };
}

// The print templates pick the format by overload. Components are separated by one space, in the
// order the set words take them, so a printed element can be typed back as arguments.
std::string text(bool v) { return v ? "true" : "false"; }
std::string text(int v) { return std::to_string(v); }
std::string text(float v) { return format_number(v); }
std::string text(const std::string& v) { return v; }
std::string text(Vector2 v) { return format_number(v.x) + " " + format_number(v.y); }
std::string text(Vector3 v) { return format_number(v.x) + " " + format_number(v.y) + " " + format_number(v.z); }
std::string text(Quaternion v)
{
    return format_number(v.x) + " " + format_number(v.y) + " " + format_number(v.z) + " " + format_number(v.w);
}
std::string text(Color v)
{
    return format_number(v.r) + " " + format_number(v.g) + " " + format_number(v.b) + " " + format_number(v.a);
}

// Elements built from a flat list of float components.
template<class T>
T from_floats(const float* f)
{
    // f must point at as many floats as T has components: two, three, or four for the remaining
    // types, Quaternion and Color. Nothing is checked here; the handlers check the number of
    // values before they call.
    if constexpr (std::is_same_v<T, Vector2>)
        return { f[0], f[1] };
    else if constexpr (std::is_same_v<T, Vector3>)
        return { f[0], f[1], f[2] };
    else
        return { f[0], f[1], f[2], f[3] };
}

// What a handler needs for one command. It holds references and a span over the caller's
// arguments, so it must not be kept after run_typed_prefs_command returns.
struct Call {
    TypedPrefs& prefs;
    const PrefStore& store;
    const std::string& key;
    std::span<const std::string> values; // everything after the key
    std::ostream& out;
    std::ostream& err;
    std::string refusal = {}; // why the store refused the write, when it did
};

using Handler = std::function<int(Call&)>;

// usage is a bare pointer, so it must point at text that lives as long as the program, as the
// literals given by make_words do.
struct Word {
    const char* usage; // the arguments after the word, for the usage line
    Handler run;
};

// A write the game's checks passed but the store did not take says why, as `set` does. A rejected value
// has already said why on its log line.
// 0 once stored; otherwise 1, keeping why for the message of a write the store refused.
int status(Call& c, const Result<void>& stored)
{
    if (stored)
        return 0;
    c.refusal = stored.error();
    return 1;
}

template<class T>
void print(Call& c, const T& v)
{
    c.out << text(v) << '\n';
}

template<class T>
void print_all(Call& c, const std::vector<T>& values)
{
    for (const auto& v : values)
        c.out << text(static_cast<const T&>(v)) << '\n';
}

// std::vector<bool> packs its elements and has no bool objects to refer to, so they are read by
// value here. For that type this overload is chosen over the template.
void print_all(Call& c, const std::vector<bool>& values)
{
    for (bool v : values)
        c.out << text(v) << '\n';
}

// Every value read, or nothing once one is refused, with the reason on the error stream.
template<class Parse, class T = std::remove_cvref_t<decltype(*std::declval<std::invoke_result_t<Parse, std::string_view>>())>>
std::optional<std::vector<T>> parse_each(Call& c, std::span<const std::string> values, Parse parse)
{
    // The result is the full list or nothing: for the values 1 x 3 read by parse_int, the x is
    // reported and the 1 is dropped, so a set word never stores part of an array. No values at all
    // give an empty list, not nullopt, which is how the array words can be given an empty array.
    std::vector<T> out;
    for (const auto& v : values) {
        auto p = parse(v);
        if (!p) {
            c.err << p.error() << '\n';
            return std::nullopt;
        }
        out.push_back(*p);
    }
    return out;
}

// Words for the single value types made of float components.
template<class T>
void add_single(std::map<std::string, Word, std::less<>>& words, const std::string& name, std::size_t components,
    Result<void> (TypedPrefs::*set)(std::string_view, T), T (TypedPrefs::*get)(std::string_view) const, const char* usage)
{
    // The lambdas capture the member pointers and the count by value, because they run long after
    // add_single has returned.
    words["set-" + name] = { usage, [=](Call& c) {
                                // The exact count is required before parsing, since from_floats
                                // reads that many floats without looking at the size.
                                if (c.values.size() != components)
                                    return 2;
                                auto f = parse_each(c, c.values, parse_pref_float);
                                // An unreadable component counts as a wrong argument, so its
                                // reason is followed by the usage line.
                                if (!f)
                                    return 2;
                                return status(c, (c.prefs.*set)(c.key, from_floats<T>(f->data())));
                            } };
    words["get-" + name] = { "KEY", [=](Call& c) {
                                if (!c.values.empty())
                                    return 2;
                                print(c, (c.prefs.*get)(c.key));
                                return 0;
                            } };
}

// Words for the arrays of float-component elements: a flat list of components.
template<class T>
void add_vector_array(std::map<std::string, Word, std::less<>>& words, const std::string& name,
    std::size_t components, Result<void> (TypedPrefs::*set)(std::string_view, std::span<const T>),
    std::vector<T> (TypedPrefs::*get)(std::string_view) const, const char* usage)
{
    words["set-" + name + "-array"] = { usage, [=](Call& c) {
                                           // The values must make whole elements: at 3 components,
                                           // 6 values make two elements and 7 are refused. 0
                                           // values pass and give an empty array.
                                           if (c.values.size() % components != 0)
                                               return 2;
                                           auto f = parse_each(c, c.values, parse_pref_float);
                                           if (!f)
                                               return 2;
                                           std::vector<T> elements;
                                           // i is the index of an element's first component: six
                                           // floats at 3 components give elements starting at 0
                                           // and 3. The check above keeps the last element within
                                           // the list.
                                           for (std::size_t i = 0; i < f->size(); i += components)
                                               elements.push_back(from_floats<T>(f->data() + i));
                                           return status(c, (c.prefs.*set)(c.key, elements));
                                       } };
    words["get-" + name + "-array"] = { "KEY", [=](Call& c) {
                                           if (!c.values.empty())
                                               return 2;
                                           print_all(c, (c.prefs.*get)(c.key));
                                           return 0;
                                       } };
}

// Builds the table anew on each call; the map keeps it in name order. Every handler returns 2
// before touching the preferences when its arguments are wrong, and each get word takes the key
// alone, so any value after it is such a case.
std::map<std::string, Word, std::less<>> make_words()
{
    std::map<std::string, Word, std::less<>> w;
    w["set-bool"] = { "KEY true|false", [](Call& c) {
                         // The count is tested first, so that a wrong number of values brings the
                         // usage line alone and front() is reached only with exactly one value
                         // read.
                         auto v = c.values.size() == 1 ? parse_each(c, c.values, parse_bool) : std::nullopt;
                         return v ? status(c, c.prefs.SetBool(c.key, v->front())) : 2;
                     } };
    w["get-bool"] = { "KEY", [](Call& c) {
                         if (!c.values.empty())
                             return 2;
                         print(c, c.prefs.GetBool(c.key));
                         return 0;
                     } };
    w["set-long"] = { "KEY VALUE", [](Call& c) {
                         auto v = c.values.size() == 1 ? parse_each(c, c.values, parse_long) : std::nullopt;
                         return v ? status(c, c.prefs.SetLong(c.key, v->front())) : 2;
                     } };
    w["get-long"] = { "KEY", [](Call& c) {
                         if (!c.values.empty())
                             return 2;
                         // Written straight to the stream, as text has no overload for a 64-bit
                         // integer and such a call could not choose between bool, int and float.
                         c.out << c.prefs.GetLong(c.key) << '\n';
                         return 0;
                     } };
    // The count must agree with what from_floats reads for the type, and with the usage text
    // beside it.
    add_single<Vector2>(w, "vector2", 2, &TypedPrefs::SetVector2, &TypedPrefs::GetVector2, "KEY X Y");
    add_single<Vector3>(w, "vector3", 3, &TypedPrefs::SetVector3, &TypedPrefs::GetVector3, "KEY X Y Z");
    add_single<Quaternion>(w, "quaternion", 4, &TypedPrefs::SetQuaternion, &TypedPrefs::GetQuaternion, "KEY X Y Z W");
    add_single<Color>(w, "color", 4, &TypedPrefs::SetColor, &TypedPrefs::GetColor, "KEY R G B A");

    w["set-int-array"] = { "KEY [VALUE...]", [](Call& c) {
                              // There is no count to check: a key without values passes an empty
                              // array on.
                              auto v = parse_each(c, c.values, parse_int);
                              return v ? status(c, c.prefs.SetIntArray(c.key, *v)) : 2;
                          } };
    w["get-int-array"] = { "KEY", [](Call& c) {
                              if (!c.values.empty())
                                  return 2;
                              print_all(c, c.prefs.GetIntArray(c.key));
                              return 0;
                          } };
    w["set-float-array"] = { "KEY [VALUE...]", [](Call& c) {
                                auto v = parse_each(c, c.values, parse_pref_float);
                                return v ? status(c, c.prefs.SetFloatArray(c.key, *v)) : 2;
                            } };
    w["get-float-array"] = { "KEY", [](Call& c) {
                                if (!c.values.empty())
                                    return 2;
                                print_all(c, c.prefs.GetFloatArray(c.key));
                                return 0;
                            } };
    w["set-bool-array"] = { "KEY [true|false...]", [](Call& c) {
                               auto v = parse_each(c, c.values, parse_bool);
                               return v ? status(c, c.prefs.SetBoolArray(c.key, *v)) : 2;
                           } };
    w["get-bool-array"] = { "KEY", [](Call& c) {
                               if (!c.values.empty())
                                   return 2;
                               print_all(c, c.prefs.GetBoolArray(c.key));
                               return 0;
                           } };
    // Strings need no parsing, so the arguments are passed on as they stand and this handler
    // returns only 0 or 1.
    w["set-string-array"] = { "KEY [STRING...]",
        [](Call& c) { return status(c, c.prefs.SetStringArray(c.key, c.values)); } };
    w["get-string-array"] = { "KEY", [](Call& c) {
                                 if (!c.values.empty())
                                     return 2;
                                 print_all(c, c.prefs.GetStringArray(c.key));
                                 return 0;
                             } };
    add_vector_array<Vector2>(w, "vector2", 2, &TypedPrefs::SetVector2Array, &TypedPrefs::GetVector2Array, "KEY [X Y...]");
    add_vector_array<Vector3>(w, "vector3", 3, &TypedPrefs::SetVector3Array, &TypedPrefs::GetVector3Array, "KEY [X Y Z...]");
    add_vector_array<Quaternion>(w, "quaternion", 4, &TypedPrefs::SetQuaternionArray, &TypedPrefs::GetQuaternionArray,
        "KEY [X Y Z W...]");
    add_vector_array<Color>(w, "color", 4, &TypedPrefs::SetColorArray, &TypedPrefs::GetColorArray, "KEY [R G B A...]");
    // Prints nothing itself: the answer arrives as a log line, which the sink in
    // run_typed_prefs_command sends to one of the streams. A line at error level would turn the 0
    // returned here into exit status 1.
    w["type"] = { "KEY", [](Call& c) {
                     if (!c.values.empty())
                         return 2;
                     c.prefs.ShowArrayType(c.key);
                     return 0;
                 } };
    return w;
}

}

std::vector<PrefsWord> typed_prefs_words()
{
    std::vector<PrefsWord> out;
    // The temporary map lives until the loop ends, and usage points at a literal, which stays
    // valid after the map is gone.
    for (const auto& [name, word] : make_words()) {
        // Keeps what follows the first dash: "get-color" gives "color". "type" has no dash, so
        // npos + 1 wraps to 0 and the whole name is kept; its description does not use it.
        std::string what = name.substr(name.find('-') + 1);
        if (auto dash = what.find('-'); dash != std::string::npos)
            what = what.substr(0, dash) + " " + what.substr(dash + 1); // "int-array" is an int array
        // Whatever does not start with "set-" counts as reading, and that includes "type".
        bool reads = name.rfind("set-", 0) != 0;
        // The article follows the first letter, as in "store KEY as an int array" and "store KEY
        // as a bool array".
        std::string description = name == "type" ? "print which kind of typed array KEY holds"
            : reads                               ? "print the " + what + " stored under KEY"
                                                  : std::string("store KEY as ")
                    + (std::string_view("aeiou").find(what[0]) != std::string_view::npos ? "an " : "a ") + what;
        out.push_back({ name, word.usage, description, reads });
    }
    return out;
}

std::optional<int> run_typed_prefs_command(PrefStore& store, std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return std::nullopt;
    // Kept in a local because word is an iterator into it and is used until the function returns.
    const auto words = make_words();
    auto word = words.find(args[0]);
    if (word == words.end())
        return std::nullopt;
    // The word is known but its key is missing. The code below relies on this check, as it takes
    // args[1] and everything from args[2] on.
    if (args.size() < 2) {
        err << "usage: " << args[0] << " " << word->second.usage << '\n';
        return 2;
    }

    // The game's log lines are the command's messages: errors (a rejected value) on stderr, the rest on stdout.
    Log log;
    // Needed besides the handler's result because a get word returns 0 even when reading the
    // stored value logged an error.
    bool rejected = false;
    log.set_sink([&](const LogLine& line) {
        if (line.level == LogLevel::Error) {
            rejected = true;
            err << line.text << '\n';
        } else {
            out << line.text << '\n';
        }
    });
    TypedPrefs prefs(store, log);
    Call call { prefs, store, args[1], args.subspan(2), out, err };
    int result = word->second.run(call);
    // The handler stopped at its arguments, before any call on the preferences, so there is no
    // rejected value or refusal to report.
    if (result == 2) {
        err << "usage: " << args[0] << " " << word->second.usage << '\n';
        return 2;
    }
    // A rejected value has already put its own line on the error stream; without this test it
    // would be explained twice.
    if (result == 1 && !rejected)
        err << store_refusal_message(call.refusal) << '\n';
    // A get word whose value was logged as an error has result 0 and rejected true, and exits with
    // 1.
    return rejected ? 1 : result;
}

}
