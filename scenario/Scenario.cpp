/*
 * Turns scenario text into a flat list of typed commands, or into an error that names the place of
 * the first fault. Each line is split into words, the first word selects a parser, and that parser
 * checks the number and the range of the others before it builds the command value; nothing is
 * carried out here. Includes are followed during parsing, so their commands land where the include
 * stood. One `Reading` goes through the recursion with the open files, the running totals and the
 * texts already read. Quoting works both ways: scenario_word writes what split_scenario_words
 * reads back.
 */
#include <pitstop/scenario/Scenario.h>

#include <pitstop/base/HexDigit.h>
#include <pitstop/base/Log.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/platform/sim/SimAds.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <span>

namespace pitstop {

// The range checks below are plain comparisons such as `*v < 0`, which a NaN would slip through,
// so they count on this giving finite values only.
std::optional<double> scenario_number(std::string_view word)
{
    auto value = parse_finite(word);
    return value ? std::optional(*value) : std::nullopt;
}

// Parses at the full width of long long; narrower limits, such as those of a 32-bit value, are up
// to the caller.
std::optional<long long> scenario_integer(std::string_view word)
{
    auto value = parse_whole<long long>(word);
    return value ? std::optional(*value) : std::nullopt;
}

namespace {

// Bytes from 0x80 up do not count as control characters, so UTF-8 text is written back unescaped.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

}

// Bare characters and quoted parts that touch form one word: a"b c"d gives `ab cd`. A # starts a
// comment only where a word would begin; inside a word it is an ordinary character, which the form
// PATH#Type.member depends on. A blank or comment line gives an empty list, not an error.
Result<std::vector<std::string>> split_scenario_words(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // The carriage return counts as a blank, so lines that end in CR LF do not leave one stuck to
    // their last word.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && blank(line[i]))
            ++i;
        if (i >= n || line[i] == '#')
            break;
        std::string word;
        while (i < n && !blank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // Kept for the error message, where columns count from 1: a quote at index 0 is
            // reported as column 1.
            std::size_t open = i++;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash at the very end of the line leaves `closed` false and ends in
                    // the error for an unterminated string.
                    if (i >= n)
                        break;
                    char e = line[i++];
                    if (e == '"' || e == '\\')
                        word += e;
                    else if (e == 'n')
                        word += '\n';
                    else if (e == 'r')
                        word += '\r';
                    else if (e == 't')
                        word += '\t';
                    else if (e == 'x' && i + 2 <= n && hex_digit(line[i]) >= 0 && hex_digit(line[i + 1]) >= 0) {
                        // Takes exactly two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A,
                        // and a third digit would be ordinary text. With fewer than two, the
                        // escape is refused as unknown.
                        word += static_cast<char>(hex_digit(line[i]) * 16 + hex_digit(line[i + 1]));
                        i += 2;
                    } else
                        return Error { "unknown escape \"\\" + std::string(1, e)
                            + "\" in a quoted string (only \\\", \\\\, \\n, \\r, \\t and \\xHH)" };
                    continue;
                }
                word += c;
            }
            if (!closed)
                return Error { "unterminated quoted string starting at column " + std::to_string(open + 1) };
        }
        // Pushed even when it is empty, so a pair of quotes with nothing between them still counts
        // as an argument.
        words.push_back(std::move(word));
    }
    return words;
}

// Leaves a word bare when the splitter would read it back unchanged, and quotes it otherwise. An
// empty word would vanish and a leading # would start a comment, so both need quotes. Tab and
// carriage return, the other two blanks of the splitter, are caught as control characters.
std::string scenario_word(std::string_view word)
{
    bool bare = !word.empty() && word[0] != '#'
        && std::none_of(word.begin(), word.end(), [](char c) {
               return c == ' ' || c == '"' || c == '\\' || is_control(static_cast<unsigned char>(c));
           });
    if (bare)
        return std::string(word);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    // Control bytes without a short escape become \x and two digits: byte 0x1b has the halves 1
    // and b and is written as \x1b. The quote and the backslash must be escaped, since the
    // splitter would take them for the end of the string or the start of an escape.
    for (char c : word) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += { '\\', c };
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (is_control(u))
            out += { '\\', 'x', hex[u >> 4], hex[u & 0xf] };
        else
            out += c;
    }
    return out + '"';
}

// An empty `line` marks the first word. That works because scenario_word never returns nothing:
// even an empty word comes back as two quotes.
std::string join_scenario_words(const std::vector<std::string>& words)
{
    std::string line;
    for (const auto& word : words)
        line += (line.empty() ? "" : " ") + scenario_word(word);
    return line;
}

namespace {

namespace sc = scenario;
using Words = std::span<const std::string>;
using Parsed = Result<ScenarioCommandValue>;

// Both limits are inclusive and count the command word itself, so a command with one argument
// passes 2 and 2. The parsers call this before they touch the arguments.
Result<void> count(Words w, std::size_t min, std::size_t max, const std::string& usage)
{
    if (w.size() < min || w.size() > max)
        return Error { "expected: " + usage };
    return {};
}

Result<double> number(const std::string& word, const char* what)
{
    if (auto v = scenario_number(word))
        return *v;
    return Error { std::string(what) + " must be a number, got \"" + word + "\"" };
}

// For times that may be zero, such as the delay of a reply. The `wait` command makes its own
// check, because it needs more than zero.
Result<double> non_negative(const std::string& word, const char* what)
{
    auto v = scenario_number(word);
    if (!v || *v < 0)
        return Error { std::string(what) + " must be a number of at least 0, got \"" + word + "\"" };
    return *v;
}

// Both limits are inclusive. The comparison is made in long long, so a caller that passes the
// limits of a narrower type can cast the result without loss. The message spells out the lower
// limit only when it is 0 or 1.
Result<long long> integer(const std::string& word, const char* what, long long min = LLONG_MIN, long long max = LLONG_MAX)
{
    auto v = scenario_integer(word);
    if (!v || *v < min || *v > max)
        return Error { std::string(what) + " must be a whole number"
            + (min == 0 ? " of at least 0" : min == 1 ? " of at least 1" : "") + ", got \"" + word + "\"" };
    return *v;
}

// Returns the position of the word among the options, which callers translate into their own
// values, so the order of the options matters. The list for the message is gathered on the way and
// is complete by the time no option has matched.
Result<std::size_t> one_of(const std::string& word, std::initializer_list<const char*> options, const char* what)
{
    std::string list;
    std::size_t index = 0;
    for (auto* o : options) {
        if (word == o)
            return index;
        list += (list.empty() ? "" : "|") + std::string(o);
        ++index;
    }
    return Error { std::string(what) + " must be " + list + ", got \"" + word + "\"" };
}

Result<bool> truth(const std::string& word, const char* what)
{
    auto index = one_of(word, { "true", "false" }, what);
    if (!index)
        return Error { index.error() };
    // Position 0 is "true" in the list above.
    return *index == 0;
}

// "PATH#Type.member": a path, a type and a member, each non-empty.
Result<MemberPath> component_member(const std::string& word, const char* what)
{
    // The path ends at the last #, so it may contain one itself, and the dot is searched for only
    // after that. Canvas/v1.2#Button.label therefore splits into Canvas/v1.2, Button and label;
    // further dots would belong to the member.
    auto hash = word.rfind('#');
    auto dot = hash == std::string::npos ? std::string::npos : word.find('.', hash);
    if (hash == std::string::npos || hash == 0 || dot == std::string::npos || dot == hash + 1 || dot + 1 == word.size())
        return Error { std::string("expected PATH#Type.") + what + ", got \"" + word + "\"" };
    return MemberPath { word.substr(0, hash), word.substr(hash + 1, dot - hash - 1), word.substr(dot + 1) };
}

// Reads a route from its path and the words after it. Options may come in any order before the
// body, and the body ends the command: `serve /a after 2 status 404 empty` answers with status 404
// and no body after two seconds.
Parsed serve(Words w)
{
    const char* usage = "serve PATH [status CODE] [after SECONDS] (file FILE | template FILE | text TEXT | empty), "
                        "serve PATH error TEXT, or serve PATH hang";
    if (w.size() < 3)
        return Error { std::string("expected: ") + usage };
    if (w[1].empty() || w[1][0] != '/')
        return Error { "the served path must start with '/', got \"" + w[1] + "\"" };
    sc::Serve out;
    out.path = w[1];
    std::size_t i = 2;
    // An error or a hang replaces the whole reply, so these forms take no options and are
    // recognised only directly after the path.
    if (w[i] == "error") {
        if (w.size() != 4)
            return Error { "expected: serve PATH error TEXT" };
        out.route.kind = SimRoute::Kind::Error;
        out.route.error = w[3];
        return ScenarioCommandValue { out };
    }
    if (w[i] == "hang") {
        if (w.size() != 3)
            return Error { "expected: serve PATH hang" };
        out.route.kind = SimRoute::Kind::Hang;
        return ScenarioCommandValue { out };
    }
    // Each option may appear once: with its flag set, a repeat falls through to the "unexpected"
    // error instead of overwriting the first value. The words reset, truncate and stall share one
    // flag because a route has a single kind.
    bool status = false, after = false, fault = false;
    while (i < w.size()) {
        const auto& key = w[i];
        if (key == "status" && !status) {
            if (i + 1 >= w.size())
                return Error { std::string("expected: ") + usage };
            auto code = PITSTOP_TRY(integer(w[i + 1], "the status", 100, 599));
            out.route.status = static_cast<int>(code);
            status = true;
            i += 2;
        } else if (key == "after" && !after) {
            if (i + 1 >= w.size())
                return Error { std::string("expected: ") + usage };
            auto delay = PITSTOP_TRY(non_negative(w[i + 1], "the delay"));
            out.route.after = delay;
            after = true;
            i += 2;
        } else if ((key == "reset" || key == "truncate" || key == "stall") && !fault) {
            if (i + 1 >= w.size())
                return Error { "expected: " + key + " BYTES before the body" };
            auto cut = PITSTOP_TRY(integer(w[i + 1], "the byte count", 0));
            out.route.kind = key == "reset" ? SimRoute::Kind::Reset
                : key == "truncate"         ? SimRoute::Kind::Truncate
                                            : SimRoute::Kind::Stall;
            // The loop goes on after a fault option, since the body that is to be cut still has to
            // be named.
            out.route.cut = static_cast<std::size_t>(cut);
            fault = true;
            i += 2;
        } else if (key == "file" || key == "template" || key == "text") {
            // The body must be the last two words. With the keyword at index 2 the line needs
            // exactly 4 words, so a text with spaces has to be quoted.
            if (i + 2 != w.size())
                return Error { std::string("expected: ") + usage };
            if (key == "text") {
                // Inline text goes straight into the route, marked for expansion. For a file or a
                // template only the name is kept, and nothing is read from disk while parsing.
                out.route.body = w[i + 1];
                out.expand = true;
            } else {
                out.body = key == "file" ? sc::Serve::Body::File : sc::Serve::Body::Template;
                out.source = w[i + 1];
            }
            return ScenarioCommandValue { out };
        } else if (key == "empty") {
            if (i + 1 != w.size())
                return Error { std::string("expected: ") + usage };
            return ScenarioCommandValue { out };
        } else {
            return Error { "unexpected \"" + key + "\"; expected: " + usage };
        }
    }
    // Reached when the words run out before a body, as in `serve /a status 404`. A reply without a
    // body has to say `empty`.
    return Error { std::string("a body is missing; expected: ") + usage };
}

Parsed pref(Words w)
{
    if (w.size() >= 2 && w[1] == "delete") {
        PITSTOP_TRY(count(w, 3, 3, "pref delete KEY"));
        return ScenarioCommandValue { sc::PrefDelete { w[2] } };
    }
    // Tested before the numeric form, whose check for three words would refuse this one.
    if (w.size() == 4 && w[1] == "refuse" && w[2] == "key")
        return ScenarioCommandValue { sc::PrefRefuse { 0, w[3] } };
    if (w.size() >= 2 && w[1] == "refuse") {
        PITSTOP_TRY(count(w, 3, 3, "pref refuse N, or pref refuse key KEY"));
        // From here to the end of the block this variable hides the function `count`, so the check
        // of the word count has to stand above it.
        auto count = PITSTOP_TRY(integer(w[2], "the number of batches", 0, 1000000));
        return ScenarioCommandValue { sc::PrefRefuse { static_cast<int>(count) } };
    }
    if (w.size() < 2 || w[1] != "set" || w.size() != 5)
        return Error { "expected: pref set KEY int|float|string VALUE, pref delete KEY, pref refuse N, or pref "
                       "refuse key KEY" };
    auto kind = PITSTOP_TRY(one_of(w[3], { "int", "float", "string" }, "the kind"));
    // The numbers follow the order of the options above: 0 is int, 1 is float, and string is what
    // remains at the end.
    if (kind == 0) {
        // The limits are those of the 32-bit type, so the cast below cannot change the value.
        auto value = PITSTOP_TRY(integer(w[4], "an int value", INT32_MIN, INT32_MAX));
        return ScenarioCommandValue { sc::PrefSet { w[2], static_cast<std::int32_t>(value) } };
    }
    if (kind == 1) {
        auto value = PITSTOP_TRY(number(w[4], "a float value"));
        // Past a float's range the conversion has no defined result.
        constexpr double most = std::numeric_limits<float>::max();
        if (std::fabs(value) > most)
            return Error { "a float value must be at most " + format_number(most) + " in size, got \"" + w[4] + "\"" };
        return ScenarioCommandValue { sc::PrefSet { w[2], static_cast<float>(value) } };
    }
    return ScenarioCommandValue { sc::PrefSet { w[2], w[4] } };
}

Parsed file(Words w)
{
    if (w.size() >= 2 && w[1] == "write") {
        PITSTOP_TRY(count(w, 4, 4, "file write NAME TEXT"));
        return ScenarioCommandValue { sc::FileWrite { w[2], w[3] } };
    }
    if (w.size() >= 2 && w[1] == "copy") {
        PITSTOP_TRY(count(w, 4, 4, "file copy NAME PATH"));
        return ScenarioCommandValue { sc::FileCopy { w[2], w[3] } };
    }
    if (w.size() >= 2 && w[1] == "delete") {
        PITSTOP_TRY(count(w, 3, 3, "file delete NAME"));
        return ScenarioCommandValue { sc::FileDelete { w[2] } };
    }
    return Error { "expected: file write NAME TEXT, file copy NAME PATH, or file delete NAME" };
}

// GameServices is a value of AdNetwork but not one of the four networks an ad request can be
// expected to reach, so it is refused like an unknown word.
Result<AdNetwork> ad_network(const std::string& word)
{
    auto network = network_from_word(word);
    if (!network || *network == AdNetwork::GameServices)
        return Error { "the network must be admob|unity|applovin|chartboost, got \"" + word + "\"" };
    return *network;
}

// The words still include `expect request`, so the label is word 2 and the networks begin at word
// 4. Word count and keyword together select the form; `asked` needs at least one network and keeps
// them in the order written.
Parsed expect_request(Words w)
{
    const char* usage = "expect request LABEL shown NETWORK, expect request LABEL none, or expect request LABEL asked "
                        "NETWORK...";
    using Kind = sc::ExpectRequest::Kind;
    if (w.size() == 4 && w[3] == "none")
        return ScenarioCommandValue { sc::ExpectRequest { w[2], Kind::None, {} } };
    if (w.size() == 5 && w[3] == "shown") {
        auto network = PITSTOP_TRY(ad_network(w[4]));
        return ScenarioCommandValue { sc::ExpectRequest { w[2], Kind::Shown, { network } } };
    }
    if (w.size() >= 5 && w[3] == "asked") {
        std::vector<AdNetwork> networks;
        for (std::size_t i = 4; i < w.size(); ++i) {
            auto network = PITSTOP_TRY(ad_network(w[i]));
            networks.push_back(network);
        }
        return ScenarioCommandValue { sc::ExpectRequest { w[2], Kind::Asked, std::move(networks) } };
    }
    return Error { std::string("expected: ") + usage };
}

// Dispatches on the second word. Each branch makes sure of the number of words before it reads
// past them, and a new one has to do the same, because indexing a span is not bounds-checked.
Parsed expect(Words w)
{
    if (w.size() < 2)
        return Error { "expected: expect WHAT ..." };
    const auto& what = w[1];
    auto n = w.size();
    if (what == "log" || what == "error") {
        PITSTOP_TRY(count(w, 3, 3, "expect " + what + " TEXT"));
        // One command type serves both words; the flag tells whether the line was `expect error`.
        return ScenarioCommandValue { sc::ExpectLog { w[2], what == "error" } };
    }
    if (what == "no-log") {
        PITSTOP_TRY(count(w, 3, 3, "expect no-log TEXT"));
        return ScenarioCommandValue { sc::ExpectNoLog { w[2] } };
    }
    if (what == "log-count") {
        PITSTOP_TRY(count(w, 4, 4, "expect log-count TEXT N"));
        auto want = PITSTOP_TRY(integer(w[3], "the count", 0));
        return ScenarioCommandValue { sc::ExpectLogCount { w[2], want } };
    }
    if (what == "order") {
        // At least two texts, as a single one has no order. SIZE_MAX leaves the number open
        // upwards.
        PITSTOP_TRY(count(w, 4, SIZE_MAX, "expect order TEXT TEXT..."));
        return ScenarioCommandValue { sc::ExpectOrder { { w.begin() + 2, w.end() } } };
    }
    if (what == "pref") {
        PITSTOP_TRY(count(w, 4, 4, "expect pref KEY VALUE, or expect pref KEY absent"));
        // The word `absent` is stored like any other wanted value, so its meaning is left to the
        // code that carries out the expectation.
        return ScenarioCommandValue { sc::ExpectPref { w[2], w[3] } };
    }
    if (what == "active" || what == "inactive") {
        PITSTOP_TRY(count(w, 3, 3, "expect " + what + " PATH"));
        return ScenarioCommandValue { sc::ExpectActive { w[2], what == "active" } };
    }
    if (what == "exists" || what == "gone") {
        PITSTOP_TRY(count(w, 3, 3, "expect " + what + " PATH"));
        return ScenarioCommandValue { sc::ExpectExists { w[2], what == "exists" } };
    }
    if (what == "text") {
        PITSTOP_TRY(count(w, 4, 4, "expect text PATH TEXT"));
        return ScenarioCommandValue { sc::ExpectText { w[2], w[3] } };
    }
    if (what == "picture") {
        PITSTOP_TRY(count(w, 4, 4, "expect picture PATH ASSET|downloaded|none"));
        // The words `downloaded` and `none` are passed on unmarked, in the same field as an asset
        // name.
        return ScenarioCommandValue { sc::ExpectPicture { w[2], w[3] } };
    }
    if (what == "field") {
        PITSTOP_TRY(count(w, 4, 4, "expect field PATH#Type.field VALUE"));
        auto field = PITSTOP_TRY(component_member(w[2], "field"));
        return ScenarioCommandValue { sc::ExpectField { field, w[3] } };
    }
    if (what == "static") {
        PITSTOP_TRY(count(w, 4, 4, "expect static Type.field VALUE"));
        // There is no path here, so the first dot separates type and field. Both must be
        // non-empty: `Type.` and `.field` are refused.
        auto dot = w[2].find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == w[2].size())
            return Error { "expected Type.field, got \"" + w[2] + "\"" };
        return ScenarioCommandValue { sc::ExpectStatic { w[2].substr(0, dot), w[2].substr(dot + 1), w[3] } };
    }
    if (what == "timescale" || what == "volume") {
        PITSTOP_TRY(count(w, 3, 3, "expect " + what + " V"));
        auto value = PITSTOP_TRY(number(w[2], "the value"));
        if (what == "timescale")
            return ScenarioCommandValue { sc::ExpectTimescale { value } };
        return ScenarioCommandValue { sc::ExpectVolume { value } };
    }
    if (what == "audio-paused") {
        PITSTOP_TRY(count(w, 3, 3, "expect audio-paused true|false"));
        auto paused = PITSTOP_TRY(truth(w[2], "the value"));
        return ScenarioCommandValue { sc::ExpectAudioPaused { paused } };
    }
    if (what == "sdk") {
        PITSTOP_TRY(count(w, 5, 5, "expect sdk NET COUNTER N"));
        // Only checks the spelling: the position is dropped and the command keeps the word itself.
        // The choice is wider than in ad_network, as playgames is accepted too.
        if (auto net = one_of(w[2], { "admob", "unity", "applovin", "chartboost", "playgames" }, "the network"); !net)
            return Error { net.error() };
        auto want = PITSTOP_TRY(integer(w[4], "the count"));
        return ScenarioCommandValue { sc::ExpectSdk { w[2], w[3], want } };
    }
    if (what == "opened") {
        PITSTOP_TRY(count(w, 3, 3, "expect opened URL"));
        return ScenarioCommandValue { sc::ExpectOpened { w[2] } };
    }
    if (what == "opened-count") {
        PITSTOP_TRY(count(w, 3, 3, "expect opened-count N"));
        auto want = PITSTOP_TRY(integer(w[2], "the count", 0));
        return ScenarioCommandValue { sc::ExpectOpenedCount { want } };
    }
    if (what == "file") {
        const char* usage = "expect file NAME absent|exists, expect file NAME text TEXT, or expect file NAME same FILE";
        using Kind = sc::ExpectFile::Kind;
        // The word count separates the forms: absent and exists need nothing more, while text and
        // same take one further word to compare with.
        if (n == 4 && (w[3] == "absent" || w[3] == "exists"))
            return ScenarioCommandValue { sc::ExpectFile { w[2], w[3] == "absent" ? Kind::Absent : Kind::Exists, {} } };
        if (n == 5 && (w[3] == "text" || w[3] == "same"))
            return ScenarioCommandValue { sc::ExpectFile { w[2], w[3] == "text" ? Kind::Text : Kind::Same, w[4] } };
        return Error { std::string("expected: ") + usage };
    }
    if (what == "requests") {
        PITSTOP_TRY(count(w, 4, 4, "expect requests PATH N"));
        auto want = PITSTOP_TRY(integer(w[3], "the count", 0));
        return ScenarioCommandValue { sc::ExpectRequests { w[2], want } };
    }
    if (what == "scene") {
        PITSTOP_TRY(count(w, 3, 3, "expect scene NAME"));
        return ScenarioCommandValue { sc::ExpectScene { w[2] } };
    }
    if (what == "request")
        return expect_request(w);
    if (what == "invariants") {
        PITSTOP_TRY(count(w, 2, 2, "expect invariants"));
        return ScenarioCommandValue { sc::ExpectInvariants {} };
    }
    return Error { "unknown expectation \"" + what + "\"" };
}

}

// The list must not be empty, since its first word is read without a check; parse_scenario_line
// returns before this call for blank lines. `w` is only a view, so `all` has to stay in place for
// the whole call. In the branches below, index 0 is the command word and arguments start at 1.
Result<ScenarioCommandValue> parse_scenario_command(const std::vector<std::string>& all)
{
    Words w(all);
    const auto& c = w[0];
    if (c == "game") {
        PITSTOP_TRY(count(w, 2, 2, "game DIR"));
        return ScenarioCommandValue { sc::Game { w[1] } };
    }
    if (c == "app") {
        PITSTOP_TRY(count(w, 2, 2, "app ID"));
        return ScenarioCommandValue { sc::App { w[1] } };
    }
    if (c == "net") {
        PITSTOP_TRY(count(w, 2, 2, "net none|carrier|wifi"));
        auto index = PITSTOP_TRY(one_of(w[1], { "none", "carrier", "wifi" }, "the reachability"));
        // Indexed by the position one_of returned, so the order has to match the words above:
        // carrier is 1 and gives CarrierData.
        constexpr Reachability kinds[] = { Reachability::NotReachable, Reachability::CarrierData,
            Reachability::LocalNetwork };
        return ScenarioCommandValue { sc::Net { kinds[index] } };
    }
    if (c == "screen") {
        PITSTOP_TRY(count(w, 3, 3, "screen W H"));
        // The upper limit makes the cast to int below exact, and the lower one refuses a screen
        // without area.
        auto width = PITSTOP_TRY(integer(w[1], "the width", 1, INT32_MAX));
        auto height = PITSTOP_TRY(integer(w[2], "the height", 1, INT32_MAX));
        return ScenarioCommandValue { sc::Screen { static_cast<int>(width), static_cast<int>(height) } };
    }
    if (c == "frame-step") {
        PITSTOP_TRY(count(w, 2, 2, "frame-step SECONDS"));
        // Outside this a frame is either too short for any wait to end or longer than any timer's step.
        auto v = scenario_number(w[1]);
        // The message writes the limits out as 0.0001 and 1, so it has to be changed together with
        // min_frame_step and max_frame_step.
        if (!v || *v < min_frame_step || *v > max_frame_step)
            return Error { "the frame step must be a number of seconds from 0.0001 to 1, got \"" + w[1] + "\"" };
        return ScenarioCommandValue { sc::FrameStep { *v } };
    }
    if (c == "random") {
        PITSTOP_TRY(count(w, 2, 2, "random SEED"));
        // Read as a signed number of at least 0, so the cast to unsigned keeps its value; the
        // largest seed is LLONG_MAX.
        auto seed = PITSTOP_TRY(integer(w[1], "the seed", 0));
        return ScenarioCommandValue { sc::RandomSeed { static_cast<std::uint64_t>(seed) } };
    }
    if (c == "pref")
        return pref(w);
    if (c == "file")
        return file(w);
    if (c == "remote") {
        PITSTOP_TRY(count(w, 3, 3, "remote KEY VALUE"));
        // The spelling decides the type: true and false give a bool and whole numbers an int, so 1
        // is not the same as true.
        if (w[2] == "true" || w[2] == "false")
            return ScenarioCommandValue { sc::Remote { w[1], w[2] == "true" } };
        auto value = PITSTOP_TRY(integer(w[2], "the value (an integer, or true / false)", INT32_MIN, INT32_MAX));
        return ScenarioCommandValue { sc::Remote { w[1], static_cast<int>(value) } };
    }
    if (c == "ping") {
        PITSTOP_TRY(count(w, 2, 2, "ping MS, or ping lost"));
        // A lost reply is an empty optional, which leaves 0 free as a real reply time.
        if (w[1] == "lost")
            return ScenarioCommandValue { sc::Ping { std::nullopt } };
        auto ms = PITSTOP_TRY(integer(w[1], "the reply time in milliseconds", 0, INT32_MAX));
        return ScenarioCommandValue { sc::Ping { static_cast<int>(ms) } };
    }
    if (c == "serve")
        return serve(w);
    if (c == "sdk") {
        // SimAds has its own grammar for the words after `sdk` and `event`, so it gets them
        // without the command word and its errors are passed on unchanged.
        auto setting = PITSTOP_TRY(SimAds::parse_sdk(w.subspan(1)));
        return ScenarioCommandValue { sc::Sdk { setting } };
    }
    if (c == "event") {
        auto event = PITSTOP_TRY(SimAds::parse_event(w.subspan(1)));
        return ScenarioCommandValue { sc::Event { event } };
    }
    if (c == "load") {
        PITSTOP_TRY(count(w, 2, 2, "load SCENE"));
        return ScenarioCommandValue { sc::Load { w[1] } };
    }
    if (c == "frames") {
        PITSTOP_TRY(count(w, 2, 2, "frames N"));
        auto n = PITSTOP_TRY(integer(w[1], "the frame count", 0));
        return ScenarioCommandValue { sc::Frames { n } };
    }
    if (c == "wait") {
        PITSTOP_TRY(count(w, 2, 2, "wait SECONDS"));
        auto seconds = scenario_number(w[1]);
        // Zero is refused as well, unlike for the delay of a served reply or the limit of `until`.
        if (!seconds || *seconds <= 0)
            return Error { "the time must be a finite number of seconds above 0, got \"" + w[1] + "\"" };
        return ScenarioCommandValue { sc::Wait { *seconds } };
    }
    if (c == "until") {
        const char* usage = "until log TEXT [within SECONDS]";
        if (w.size() < 2 || w[1] != "log")
            return Error { std::string("expected: ") + usage };
        // Without `within`, the limit keeps the default that the command type gives it.
        if (w.size() == 3)
            return ScenarioCommandValue { sc::UntilLog { w[2] } };
        if (w.size() == 5 && w[3] == "within") {
            auto limit = PITSTOP_TRY(non_negative(w[4], "the limit"));
            return ScenarioCommandValue { sc::UntilLog { w[2], limit } };
        }
        return Error { std::string("expected: ") + usage };
    }
    if (c == "press") {
        PITSTOP_TRY(count(w, 2, 2, "press PATH"));
        return ScenarioCommandValue { sc::Press { w[1] } };
    }
    if (c == "show" || c == "hide") {
        PITSTOP_TRY(count(w, 2, 2, c + " PATH"));
        return ScenarioCommandValue { sc::SetActive { w[1], c == "show" } };
    }
    if (c == "call") {
        PITSTOP_TRY(count(w, 2, 3, "call PATH#Type.Operation [ARG]"));
        auto target = PITSTOP_TRY(component_member(w[1], "Operation"));
        // A missing argument stays distinct from an empty one: `call P#T.Op` holds no value, while
        // the same line with a pair of quotes added holds an empty string.
        return ScenarioCommandValue { sc::Call { target, w.size() == 3 ? std::optional<std::string>(w[2]) : std::nullopt } };
    }
    if (c == "restart") {
        PITSTOP_TRY(count(w, 1, 1, "restart"));
        return ScenarioCommandValue { sc::Restart {} };
    }
    if (c == "mark") {
        PITSTOP_TRY(count(w, 1, 1, "mark"));
        return ScenarioCommandValue { sc::Mark {} };
    }
    if (c == "phase") {
        PITSTOP_TRY(count(w, 2, 2, "phase NAME"));
        return ScenarioCommandValue { sc::Phase { w[1] } };
    }
    if (c == "include") {
        PITSTOP_TRY(count(w, 2, 2, "include FILE"));
        // Holds just the name. parse_into resolves it and puts the commands of that file in its
        // place.
        return ScenarioCommandValue { sc::Include { w[1] } };
    }
    if (c == "dump") {
        PITSTOP_TRY(count(w, 1, 2, "dump [PATH]"));
        // Leaving out the path gives an empty one, so an explicit empty word means the same here,
        // unlike for the argument of `call`.
        return ScenarioCommandValue { sc::Dump { w.size() == 2 ? w[1] : std::string() } };
    }
    if (c == "expect")
        return expect(w);
    return Error { "unknown command \"" + c + "\"" };
}

// Has three outcomes: an error, an empty optional for a blank or comment line, or a command
// together with its words and line number. The error does not name the place; parse_into puts file
// and line before it.
Result<std::optional<ScenarioCommand>> parse_scenario_line(std::string_view line, int line_number)
{
    // Concerns the raw line only; a quoted word can still produce this byte through \x00.
    if (line.find('\0') != std::string_view::npos)
        return Error { "the line holds a NUL byte" };
    auto words = PITSTOP_TRY(split_scenario_words(line));
    if (words.empty())
        return std::optional<ScenarioCommand> {};
    auto command = PITSTOP_TRY(parse_scenario_command(words));
    // The words are moved only now, after the command has been parsed from them.
    return std::optional<ScenarioCommand> { ScenarioCommand { line_number, std::move(words), std::move(command) } };
}

namespace {

namespace fs = std::filesystem;

// The files being read, outermost first, to find an include that comes back to one of them; and how much the
// scenario has grown to, to stop an include that would take it past its size.
struct Reading {
    // Holds resolved paths, so a file reached through two different spellings is recognised as the
    // same one.
    std::vector<fs::path> files;
    // Totals for the scenario as a whole. A file that is included twice counts twice, as its
    // commands are added twice.
    std::uint64_t lines = 0, bytes = 0;

    // The files included so far, by the path as named (lexically normal): one included again is not looked
    // up or read again.
    struct Known {
        fs::path identity;
        // Empty until the file is first read. look_up creates the entry without it, since a cycle
        // must be found before any reading.
        std::optional<std::string> text;
    };
    // A std::map leaves its elements in place when others are added. parse_into relies on that: it
    // holds a view into one entry's text while nested includes insert more entries.
    std::map<fs::path, Known> known;

    // Resolves a path on its first use and remembers the outcome. If it cannot be resolved, the
    // path as named serves as the identity, so the cycle check still has something to compare.
    Known& look_up(const fs::path& path)
    {
        auto at = known.find(path);
        if (at != known.end())
            return at->second;
        std::error_code ec;
        auto identity = fs::weakly_canonical(path, ec);
        return known.emplace(path, Known { ec ? path : identity, std::nullopt }).first->second;
    }

    // Counts a file's text in; fails when the whole scenario would then be too large.
    Result<void> grow(std::string_view text)
    {
        // Matches the way parse_into walks a text: `a`, a newline and `b` are 2 lines, and a
        // newline at the end is followed by one more, empty line.
        lines += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        bytes += text.size();
        if (lines > max_scenario_lines)
            return Error { "the scenario with its includes would be longer than "
                + std::to_string(max_scenario_lines) + " lines" };
        if (bytes > max_scenario_bytes)
            return Error { "the scenario with its includes would be larger than "
                + std::to_string(max_scenario_bytes / (1024 * 1024)) + " MiB" };
        return {};
    }
};

// Appends the commands of one file to `out` and calls itself for each include. `file` is the name
// used in messages, and `dir` is the directory that relative includes start from. An error leaves
// `out` partly filled, and parse_scenario then returns the error alone.
Result<void> parse_into(std::string_view file, const fs::path& dir, std::string_view text,
    std::vector<ScenarioCommand>& out, Reading& reading)
{
    int line_number = 0;
    std::size_t pos = 0;
    // The case where pos equals the size is let in on purpose: it is the empty line after a final
    // newline, or the only line of an empty text, and it yields no command.
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(pos, end - pos);
        ++line_number;
        pos = end + 1;
        auto where = std::string(file) + ":" + std::to_string(line_number) + ": ";
        auto command = parse_scenario_line(line, line_number);
        if (!command)
            return Error { where + command.error() };
        if (*command) {
            auto& c = **command;
            // Commands from several files end up in one list, so each carries the file and
            // directory it came from.
            c.file = std::string(file);
            c.base = dir;
            if (auto* include = std::get_if<sc::Include>(&c.command)) {
                // Relative to the including file, not to the outermost one. Normalising makes
                // `sub/../a` and `a` the same key in `known`, so the file is read once.
                auto path = (dir / include->file).lexically_normal();
                auto& file_known = reading.look_up(path);
                const auto identity = file_known.identity;
                // Compares with the files still open, not with all those seen: including a file
                // twice in a row is allowed, while a that includes b that includes a is a cycle.
                // The message then shows the chain a -> b -> a by file name.
                for (const auto& open : reading.files)
                    if (open == identity) {
                        std::string chain;
                        for (const auto& f : reading.files)
                            chain += f.filename().string() + " -> ";
                        return Error { where + "include " + path.string() + ": a cycle (" + chain
                            + path.filename().string() + ")" };
                    }
                // Counts the files open at this moment, the outermost among them, and is tested
                // before the new one is added.
                if (static_cast<int>(reading.files.size()) >= max_include_depth)
                    return Error { where + "include " + path.string() + ": more than "
                        + std::to_string(max_include_depth) + " files included one inside another" };
                if (!file_known.text) {
                    auto included = read_file(path, max_text_file_bytes);
                    if (!included)
                        return Error { where + "include: " + included.error() };
                    file_known.text = std::move(*included);
                }
                const std::string_view included = *file_known.text;
                // Counted for each include, even if the text was already read, because its
                // commands are added again. Where each file includes the next one twice, ten
                // levels give 1024 copies of the last, which neither the depth limit nor the cache
                // would hold back.
                if (auto grown = reading.grow(included); !grown)
                    return Error { where + "include " + path.string() + ": " + grown.error() };
                reading.files.push_back(identity);
                // On an error this returns without the pop below. The leftover entry has no
                // effect, since each level above returns the error too and the `Reading` is
                // dropped.
                PITSTOP_TRY(parse_into(path.string(), path.parent_path(), included, out, reading));
                reading.files.pop_back();
            } else {
                // An include is not stored itself; the commands of its file stand where it was.
                out.push_back(std::move(c));
            }
        }
        if (end == text.size())
            break;
    }
    return {};
}

}

// The text is passed in, so the outermost file is not read here; its name serves for messages and
// as the base for includes.
Result<Scenario> parse_scenario(std::string_view file, std::string_view text)
{
    Scenario out;
    out.file = std::string(file);
    Reading reading;
    fs::path path(file);
    std::error_code ec;
    auto identity = fs::weakly_canonical(path.lexically_normal(), ec);
    // Entered as the first open file, so an include that leads back to it is found as a cycle. The
    // fallback to the normalised path is the same as in look_up, which keeps the two comparable.
    reading.files.push_back(ec ? path.lexically_normal() : identity);
    // The outermost text counts towards the totals just like the included ones.
    if (auto grown = reading.grow(text); !grown)
        return Error { std::string(file) + ": " + grown.error() };
    PITSTOP_TRY(parse_into(file, path.parent_path(), text, out.commands, reading));
    return out;
}

Result<Scenario> read_scenario_file(const std::filesystem::path& file)
{
    // The same size limit applies to each included file, apart from the limit on the scenario as a
    // whole.
    auto text = PITSTOP_TRY(read_file(file, max_text_file_bytes));
    return parse_scenario(file.string(), text);
}

}
