/*
 * Reads scenario scripts, one command per line, and checks their form without carrying them out.
 * parse_scenario cuts the text into lines, split_scenario_words turns each line into words, and
 * check_scenario_command picks a checker by the first word. Checkers return nothing on success and
 * a message otherwise; the first message ends the parse and comes back with the file and line in
 * front. Numbers are converted only to check them: the stored commands hold plain words, so
 * whoever uses them must convert again.
 */
#include <pitstop/sim/Scenario.h>

#include <pitstop/platform/sim/SimAds.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <span>

namespace pitstop {

// The whole word must be the number: "1.5" gives 1.5, while "1.5s" leaves text after the end
// pointer and gives nothing.
std::optional<double> scenario_number(std::string_view word)
{
    if (word.empty())
        return std::nullopt;
    // from_chars does not accept a leading '+', so it is removed first. A lone "+" then leaves an
    // empty range, which from_chars reports as an error.
    if (word.front() == '+')
        word.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads "inf" and "nan", so isfinite has to refuse them. A NaN would otherwise
    // pass range tests such as `*v < 0`, which are false for it.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads base 10 only: "0x10", "1e3" and "2.0" all stop early and are refused. A value too large
// for long long comes back as an error from from_chars rather than wrapped.
std::optional<long long> scenario_integer(std::string_view word)
{
    if (word.empty())
        return std::nullopt;
    if (word.front() == '+')
        word.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Quoted parts join the text they touch, so a"b c"d is the single word ab cd. Success returns
// nothing and may leave `words` empty, as for a blank or comment line; after an error `words`
// holds just the words finished before it.
std::optional<std::string> split_scenario_words(std::string_view line, std::vector<std::string>& words)
{
    words.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    // '\r' counts as blank so that a file with CRLF line ends does not leave one on the last word
    // of each line.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && blank(line[i]))
            ++i;
        // '#' starts a comment only where a word would begin, so the one inside PATH#Type.member
        // stays part of its word.
        if (i >= n || line[i] == '#')
            break;
        std::string word;
        while (i < n && !blank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            std::size_t open = i++;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash that ends the line leaves `closed` false, so the line is
                    // reported as unterminated below.
                    if (i >= n)
                        break;
                    char e = line[i++];
                    if (e != '"' && e != '\\')
                        return "unknown escape \"\\" + std::string(1, e) + "\" in a quoted string (only \\\" and \\\\)";
                    word += e;
                    continue;
                }
                word += c;
            }
            // `open` counts from 0 and the message from 1: a quote at index 5 is reported as
            // column 6.
            if (!closed)
                return "unterminated quoted string starting at column " + std::to_string(open + 1);
        }
        // The push does not depend on the word having text, so "" gives an empty word and a
        // command can take an empty argument.
        words.push_back(std::move(word));
    }
    return std::nullopt;
}

namespace {

using Words = std::span<const std::string>;
using Check = std::optional<std::string>;

// The limits are inclusive and count the command word itself: "game DIR" has a count of 2.
Check count(Words w, std::size_t min, std::size_t max, const char* usage)
{
    if (w.size() < min || w.size() > max)
        return std::string("expected: ") + usage;
    return std::nullopt;
}

Check number(const std::string& word, const char* what)
{
    if (!scenario_number(word))
        return std::string(what) + " must be a number, got \"" + word + "\"";
    return std::nullopt;
}

Check non_negative(const std::string& word, const char* what)
{
    auto v = scenario_number(word);
    if (!v || *v < 0)
        return std::string(what) + " must be a number of at least 0, got \"" + word + "\"";
    return std::nullopt;
}

// Both bounds are inclusive. The message names the lower bound only when it is 0 or 1; a status of
// 700 just gets "must be a whole number".
Check integer(const std::string& word, const char* what, long long min = LLONG_MIN, long long max = LLONG_MAX)
{
    auto v = scenario_integer(word);
    if (!v || *v < min || *v > max)
        return std::string(what) + " must be a whole number"
            + (min == 0 ? " of at least 0" : min == 1 ? " of at least 1" : "") + ", got \"" + word + "\"";
    return std::nullopt;
}

// The match is exact, case included. The list of options is gathered while searching and is used
// only when none matched, giving text such as "true|false".
Check one_of(const std::string& word, std::initializer_list<const char*> options, const char* what)
{
    std::string list;
    for (auto* o : options) {
        if (word == o)
            return std::nullopt;
        list += (list.empty() ? "" : "|") + std::string(o);
    }
    return std::string(what) + " must be " + list + ", got \"" + word + "\"";
}

// "PATH#Type.member": a path, a type and a member, each non-empty.
Check component_member(const std::string& word, const char* what)
{
    // The last '#' ends the path, so the path may hold others, and the dot is looked for only
    // after it. In "A.b#T.m" the hash is at 3 and the dot at 5, so the dot in the path does not
    // count.
    auto hash = word.rfind('#');
    auto dot = hash == std::string::npos ? std::string::npos : word.find('.', hash);
    if (hash == std::string::npos || hash == 0 || dot == std::string::npos || dot == hash + 1 || dot + 1 == word.size())
        return std::string("expected PATH#Type.") + what + ", got \"" + word + "\"";
    return std::nullopt;
}

// Options may come in either order before the body, each at most once, and the body must end the
// line. In "serve /a status 404 empty" the status moves i from 2 to 4, where "empty" is the last
// of 5 words and passes.
Check serve(Words w)
{
    const char* usage = "serve PATH [status CODE] [after SECONDS] (file FILE | template FILE | text TEXT | empty), "
                        "serve PATH error TEXT, or serve PATH hang";
    if (w.size() < 3)
        return std::string("expected: ") + usage;
    if (w[1].empty() || w[1][0] != '/')
        return "the served path must start with '/', got \"" + w[1] + "\"";
    std::size_t i = 2;
    // "error" and "hang" are complete forms of their own, recognised only straight after the path;
    // behind an option they count as unexpected words.
    if (w[i] == "error")
        return w.size() == 4 ? std::nullopt : Check(std::string("expected: serve PATH error TEXT"));
    if (w[i] == "hang")
        return w.size() == 3 ? std::nullopt : Check(std::string("expected: serve PATH hang"));
    bool status = false, after = false, fault = false;
    while (i < w.size()) {
        const auto& key = w[i];
        // A repeated option fails its flag test and falls through to the "unexpected" message.
        if (key == "status" && !status) {
            if (i + 1 >= w.size())
                return std::string("expected: ") + usage;
            if (auto e = integer(w[i + 1], "the status", 100, 599))
                return e;
            status = true;
            i += 2;
        } else if (key == "after" && !after) {
            if (i + 1 >= w.size())
                return std::string("expected: ") + usage;
            if (auto e = non_negative(w[i + 1], "the delay"))
                return e;
            after = true;
            // The three faults share one flag, so a line can hold only one of them.
            i += 2;
        } else if ((key == "reset" || key == "truncate" || key == "stall") && !fault) {
            if (i + 1 >= w.size())
                return "expected: " + key + " BYTES before the body";
            if (auto e = integer(w[i + 1], "the byte count", 0))
                return e;
            fault = true;
            i += 2;
        } else if (key == "file" || key == "template" || key == "text") {
            return i + 2 == w.size() ? std::nullopt : Check(std::string("expected: ") + usage);
        } else if (key == "empty") {
            return i + 1 == w.size() ? std::nullopt : Check(std::string("expected: ") + usage);
        } else {
            return "unexpected \"" + key + "\"; expected: " + usage;
        }
    }
    // Reached when options use up the whole line, as in "serve /a status 404".
    return std::string("a body is missing; expected: ") + usage;
}

Check pref(Words w)
{
    if (w.size() >= 2 && w[1] == "delete")
        return count(w, 3, 3, "pref delete KEY");
    // The size is settled here, before w[3] and w[4] are read below.
    if (w.size() < 2 || w[1] != "set" || w.size() != 5)
        return std::string("expected: pref set KEY int|float|string VALUE, or pref delete KEY");
    if (auto e = one_of(w[3], { "int", "float", "string" }, "the kind"))
        return e;
    if (w[3] == "int")
        return integer(w[4], "an int value", INT32_MIN, INT32_MAX);
    if (w[3] == "float")
        return number(w[4], "a float value");
    // A string value may be any text, so only int and float values are checked further.
    return std::nullopt;
}

Check file(Words w)
{
    if (w.size() >= 2 && w[1] == "write")
        return count(w, 4, 4, "file write NAME TEXT");
    if (w.size() >= 2 && w[1] == "copy")
        return count(w, 4, 4, "file copy NAME PATH");
    if (w.size() >= 2 && w[1] == "delete")
        return count(w, 3, 3, "file delete NAME");
    return std::string("expected: file write NAME TEXT, file copy NAME PATH, or file delete NAME");
}

Check truth(const std::string& word, const char* what) { return one_of(word, { "true", "false" }, what); }

// w still starts with the word "expect", so w[1] picks the expectation and its arguments begin at
// w[2]. Sizes are checked before those later words are read; keep that order when adding a kind.
Check expect(Words w)
{
    if (w.size() < 2)
        return std::string("expected: expect WHAT ...");
    const auto& what = w[1];
    auto n = w.size();
    if (what == "log" || what == "error" || what == "no-log")
        return count(w, 3, 3, ("expect " + what + " TEXT").c_str());
    if (what == "log-count") {
        if (auto e = count(w, 4, 4, "expect log-count TEXT N"))
            return e;
        return integer(w[3], "the count", 0);
    }
    // Needs at least two texts, since one alone has no order; SIZE_MAX leaves the number open at
    // the top.
    if (what == "order")
        return count(w, 4, SIZE_MAX, "expect order TEXT TEXT...");
    if (what == "pref")
        return count(w, 4, 4, "expect pref KEY VALUE, or expect pref KEY absent");
    if (what == "active" || what == "inactive" || what == "exists" || what == "gone")
        return count(w, 3, 3, ("expect " + what + " PATH").c_str());
    if (what == "text")
        return count(w, 4, 4, "expect text PATH TEXT");
    if (what == "picture")
        return count(w, 4, 4, "expect picture PATH ASSET|downloaded|none");
    if (what == "field") {
        if (auto e = count(w, 4, 4, "expect field PATH#Type.field VALUE"))
            return e;
        return component_member(w[2], "field");
    }
    if (what == "static") {
        if (auto e = count(w, 4, 4, "expect static Type.field VALUE"))
            return e;
        auto dot = w[2].find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == w[2].size())
            return "expected Type.field, got \"" + w[2] + "\"";
        return std::nullopt;
    }
    if (what == "timescale" || what == "volume") {
        if (auto e = count(w, 3, 3, ("expect " + what + " V").c_str()))
            return e;
        return number(w[2], "the value");
    }
    if (what == "audio-paused") {
        if (auto e = count(w, 3, 3, "expect audio-paused true|false"))
            return e;
        return truth(w[2], "the value");
    }
    if (what == "sdk") {
        if (auto e = count(w, 5, 5, "expect sdk NET COUNTER N"))
            return e;
        if (auto e = one_of(w[2], { "admob", "unity", "applovin", "chartboost", "playgames" }, "the network"))
            return e;
        return integer(w[4], "the count");
    }
    if (what == "opened")
        return count(w, 3, 3, "expect opened URL");
    if (what == "opened-count") {
        if (auto e = count(w, 3, 3, "expect opened-count N"))
            return e;
        return integer(w[2], "the count", 0);
    }
    if (what == "file") {
        const char* usage = "expect file NAME absent|exists, expect file NAME text TEXT, or expect file NAME same FILE";
        // n is compared first because this branch has no count call to guarantee that w[3] exists.
        if (n == 4 && (w[3] == "absent" || w[3] == "exists"))
            return std::nullopt;
        if (n == 5 && (w[3] == "text" || w[3] == "same"))
            return std::nullopt;
        return std::string("expected: ") + usage;
    }
    if (what == "requests") {
        if (auto e = count(w, 4, 4, "expect requests PATH N"))
            return e;
        return integer(w[3], "the count", 0);
    }
    if (what == "scene")
        return count(w, 3, 3, "expect scene NAME");
    return "unknown expectation \"" + what + "\"";
}

}

// Needs at least one word, because w[0] is read without a test; parse_scenario skips empty lines
// before calling. Words is a view into `all`, so nothing is copied while checking.
std::optional<std::string> check_scenario_command(const std::vector<std::string>& all)
{
    Words w(all);
    const auto& c = w[0];
    if (c == "game")
        return count(w, 2, 2, "game DIR");
    if (c == "app")
        return count(w, 2, 2, "app ID");
    if (c == "net") {
        if (auto e = count(w, 2, 2, "net none|carrier|wifi"))
            return e;
        return one_of(w[1], { "none", "carrier", "wifi" }, "the reachability");
    }
    if (c == "screen") {
        if (auto e = count(w, 3, 3, "screen W H"))
            return e;
        if (auto e = integer(w[1], "the width", 1, INT32_MAX))
            return e;
        return integer(w[2], "the height", 1, INT32_MAX);
    }
    if (c == "frame-step") {
        if (auto e = count(w, 2, 2, "frame-step SECONDS"))
            return e;
        // Not non_negative, because a step of 0 is refused too.
        auto v = scenario_number(w[1]);
        if (!v || *v <= 0)
            return "the frame step must be a number above 0, got \"" + w[1] + "\"";
        return std::nullopt;
    }
    if (c == "random") {
        if (auto e = count(w, 2, 2, "random SEED"))
            return e;
        return integer(w[1], "the seed", 0);
    }
    if (c == "pref")
        return pref(w);
    if (c == "file")
        return file(w);
    if (c == "remote") {
        if (auto e = count(w, 3, 3, "remote KEY VALUE"))
            return e;
        // The two truth words are accepted as they are; other values must fit a 32-bit integer.
        if (w[2] == "true" || w[2] == "false")
            return std::nullopt;
        return integer(w[2], "the value (an integer, or true / false)", INT32_MIN, INT32_MAX);
    }
    if (c == "ping") {
        if (auto e = count(w, 2, 2, "ping MS, or ping lost"))
            return e;
        if (w[1] == "lost")
            return std::nullopt;
        return integer(w[1], "the reply time in milliseconds", 0, INT32_MAX);
    }
    if (c == "serve")
        return serve(w);
    // The command word is cut off, so SimAds gets the arguments alone, and an empty span for a
    // bare "sdk".
    if (c == "sdk")
        return SimAds::check_sdk_command(w.subspan(1));
    if (c == "event")
        return SimAds::check_event_command(w.subspan(1));
    if (c == "load")
        return count(w, 2, 2, "load SCENE");
    if (c == "frames") {
        if (auto e = count(w, 2, 2, "frames N"))
            return e;
        return integer(w[1], "the frame count", 0);
    }
    if (c == "wait") {
        if (auto e = count(w, 2, 2, "wait SECONDS"))
            return e;
        return non_negative(w[1], "the time");
    }
    if (c == "until") {
        const char* usage = "until log TEXT [within SECONDS]";
        if (w.size() < 2 || w[1] != "log")
            return std::string("expected: ") + usage;
        // Three words mean no limit was given and five mean "within SECONDS"; four, as in "until
        // log TEXT within", fall through to the usage message.
        if (w.size() == 3)
            return std::nullopt;
        if (w.size() == 5 && w[3] == "within")
            return non_negative(w[4], "the limit");
        return std::string("expected: ") + usage;
    }
    if (c == "press" || c == "show" || c == "hide")
        return count(w, 2, 2, (c + " PATH").c_str());
    if (c == "call") {
        // The optional ARG is not checked, as its meaning depends on the operation called.
        if (auto e = count(w, 2, 3, "call PATH#Type.Operation [ARG]"))
            return e;
        return component_member(w[1], "Operation");
    }
    if (c == "restart" || c == "mark")
        return count(w, 1, 1, c.c_str());
    if (c == "phase")
        return count(w, 2, 2, "phase NAME");
    if (c == "expect")
        return expect(w);
    return "unknown command \"" + c + "\"";
}

// Replaces what `out` held. After an error `out` keeps the commands from before the bad line, so a
// caller should use it only when nothing is returned.
std::optional<std::string> parse_scenario(std::string_view file, std::string_view text, Scenario& out)
{
    out.file = std::string(file);
    out.commands.clear();
    int line_number = 0;
    std::size_t pos = 0;
    std::vector<std::string> words;
    while (pos <= text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(pos, end - pos);
        // Blank and comment lines count too, so reported numbers match the lines of the file.
        ++line_number;
        // On the last line this makes pos one more than the text size. That ends the loop when a
        // blank last line takes `continue` and skips the break below: for "a\nb", end is 1 and
        // then 3, and pos becomes 4.
        pos = end + 1;
        auto where = std::string(file) + ":" + std::to_string(line_number) + ": ";
        if (line.find('\0') != std::string_view::npos)
            return where + "the line holds a NUL byte";
        if (auto error = split_scenario_words(line, words))
            return where + *error;
        if (words.empty())
            continue;
        if (auto error = check_scenario_command(words))
            return where + *error;
        // The words are copied, not moved, since `words` is filled again for the next line.
        out.commands.push_back(ScenarioCommand { line_number, words });
        if (end == text.size())
            break;
    }
    return std::nullopt;
}

}
