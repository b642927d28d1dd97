/*
 * Plays parsed scenarios against a Simulation and turns what happens into messages, an outcome per
 * file and an exit code. Control passes from run_scenario_files to run_file, which parses one file
 * and builds its Simulation, then to run, and on to Run::go, which gives the commands to execute
 * in file order. Trouble takes two roads: fail() prints and counts a missed expectation and the
 * scenario goes on, while a returned Stop ends it. Log expectations share mark_, the place in the
 * log from which they look.
 */
#include <pitstop/sim/ScenarioRunner.h>

#include <pitstop/base/ReadFile.h>

#include <pitstop/sim/SessionSummary.h>

#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>
#include <pitstop/sim/ValueMatch.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// Slack in seconds for comparing clock times held as doubles, since repeated additions leave
// rounding errors: ten additions of 0.1 give 0.9999999999999999. Without it, a clock that close
// below its target would cost one more frame.
constexpr double time_epsilon = 1e-9;


std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string replace_server(std::string text, const std::string& base)
{
    static constexpr std::string_view key = "${server}";
    // The search goes on behind the inserted text, so a base that held the key itself would not be
    // replaced again and again.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + base.size()))
        text.replace(at, key.size(), base);
    return text;
}

// "PATH#Type.member" split into its three parts (the parser has checked the shape).
struct MemberName {
    std::string path, type, member;
};
// Searches for the last `#` and then for the first dot after it, so a path may hold both signs:
// "Menu/Slot#2.a#Button.press" gives "Menu/Slot#2.a", "Button" and "press".
MemberName split_member(const std::string& word)
{
    auto hash = word.rfind('#');
    auto dot = word.find('.', hash);
    return { word.substr(0, hash), word.substr(hash + 1, dot - hash - 1), word.substr(dot + 1) };
}

// What stops a scenario: the message, already prefixed with where.
struct Stop {
    std::string message;
};

// One pass over one scenario. It keeps references to the scenario, the simulation and the stream,
// so these must outlive it, and its counters start at zero and are not reset, so each pass needs a
// new Run.
class Run {
public:
    Run(const Scenario& scenario, Simulation& sim, const fs::path& base, std::ostream& out, bool quiet)
        : scenario_(scenario), sim_(sim), base_(base), out_(out), quiet_(quiet)
    {
    }

    // The phase commands fill the summary while go() runs, so it is worth printing only
    // afterwards.
    SessionSummary& summary() { return summary_; }

    // A name that check_names() rejects stops the scenario before its first command. After that,
    // failed expectations do not leave the loop; only a Stop does.
    ScenarioOutcome go(std::ostream& err)
    {
        ScenarioOutcome outcome;
        if (auto error = check_names()) {
            err << *error << '\n';
            outcome.stopped = true;
            return outcome;
        }
        for (const auto& command : scenario_.commands) {
            // Set before the command runs, because fail() and where() take the line number from
            // here.
            line_ = command.line;
            auto stop = execute(command.words);
            if (stop) {
                // The file and line are put in front here, so code that returns a Stop gives the
                // bare message.
                err << where() << stop->message << '\n';
                outcome.stopped = true;
                break;
            }
        }
        // Also reached after a Stop, so the failures counted up to that point are kept in the
        // outcome.
        outcome.failed = failed_;
        return outcome;
    }

private:
    using Words = std::vector<std::string>;
    using Result = std::optional<Stop>;

    std::string where() const { return scenario_.file + ":" + std::to_string(line_) + ": "; }

    // Where the session's structure changes, so that a reader of the printed log can find the runs and phases.
    void mark_printed(const std::string& what)
    {
        if (!quiet_)
            out_ << "-- " << what << std::endl;
    }

    // Records a missed expectation without ending the scenario. The message is printed in quiet
    // runs too, unlike the markers of mark_printed().
    void fail(const std::string& message)
    {
        ++failed_;
        out_ << where() << message << std::endl;
    }

    Engine& engine() { return sim_.engine(); }
    const Registry& registry() { return sim_.engine().registry(); }
    // File names in a scenario count from its base folder; with base "tests", "../data/a.json"
    // becomes "data/a.json". The tidying works on the text alone and does not look at the disk.
    fs::path relative(const std::string& name) const { return (base_ / name).lexically_normal(); }

    // Type, field and operation names are checked against the registry before anything runs.
    std::optional<std::string> check_names()
    {
        for (const auto& command : scenario_.commands) {
            const auto& w = command.words;
            // Built from the command itself, as line_ is not set until go() starts to execute.
            auto at = scenario_.file + ":" + std::to_string(command.line) + ": ";
            auto type_named = [&](const std::string& type) -> const TypeInfo* { return registry().find(type); };
            if (w[0] == "call" || (w[0] == "expect" && w[1] == "field")) {
                // The member name is word 1 of a `call` but word 2 of an `expect field`.
                auto name = split_member(w[0] == "call" ? w[1] : w[2]);
                auto* type = type_named(name.type);
                if (!type)
                    return at + "unknown component type " + in_quotes(name.type);
                if (w[0] == "call" && !type->operation(name.member))
                    return at + name.type + " has no public operation " + in_quotes(name.member);
                if (w[0] == "expect" && !type->field(name.member))
                    return at + name.type + " has no field " + in_quotes(name.member);
            } else if (w[0] == "expect" && w[1] == "static") {
                // A class-wide field is written "Type.member" with no path, so the first dot
                // divides it.
                auto dot = w[2].find('.');
                auto type_name = w[2].substr(0, dot);
                auto* type = type_named(type_name);
                if (!type)
                    return at + "unknown component type " + in_quotes(type_name);
                if (!type->static_field(w[2].substr(dot + 1)))
                    return at + type_name + " has no class-wide field " + in_quotes(w[2].substr(dot + 1));
            }
        }
        return std::nullopt;
    }

    // Turns the error of a frame into a Stop, so frames(), wait() and until_log() all end the
    // scenario on it in the same way.
    Result after_frame(std::optional<std::string> error)
    {
        if (error)
            return Stop { *error };
        return std::nullopt;
    }

    // Leaves at the first frame that reports an error; a count of zero or less runs no frame.
    Result frames(long long n)
    {
        for (long long i = 0; i < n; ++i)
            if (auto stop = after_frame(sim_.frame()))
                return stop;
        return std::nullopt;
    }

    // Runs whole frames until the unscaled clock reaches the target, so it can end a little late:
    // if each frame adds 0.1 s, a wait of 0.25 takes three frames. Zero seconds run none.
    Result wait(double seconds)
    {
        const double until = engine().unscaled_time() + seconds;
        while (engine().unscaled_time() + time_epsilon < until)
            if (auto stop = after_frame(sim_.frame()))
                return stop;
        return std::nullopt;
    }

    const std::vector<LogLine>& lines() { return sim_.log().lines(); }

    // Counts lines from mark_ on whose whole text is equal; a line that merely contains the text
    // does not count.
    std::size_t count_lines(const std::string& text, bool errors_only = false)
    {
        std::size_t n = 0;
        for (std::size_t i = mark_; i < lines().size(); ++i)
            if (lines()[i].text == text && (!errors_only || lines()[i].level == LogLevel::Error))
                ++n;
        return n;
    }

    // Runs frames until the line is in the log. A line already written since the last mark is
    // enough, and then no frame runs. Running out of time is a failed expectation, not a Stop, so
    // the commands after it still run.
    Result until_log(const std::string& text, double limit)
    {
        const double deadline = engine().unscaled_time() + limit;
        // Kept between the calls of written(), so each frame adds only its new lines to the search
        // and older ones are not compared again.
        std::size_t checked = mark_;
        auto written = [&] {
            for (; checked < lines().size(); ++checked)
                if (lines()[checked].text == text)
                    return true;
            return false;
        };
        // The log is looked at before the deadline, so a line written by the very last frame still
        // counts.
        while (!written()) {
            if (engine().unscaled_time() + time_epsilon >= deadline) {
                fail("expected log line " + in_quotes(text) + " within " + format_number(limit) + " s; not written");
                return std::nullopt;
            }
            if (auto stop = after_frame(sim_.frame()))
                return stop;
        }
        return std::nullopt;
    }

    // Reports a missing object as a failure itself, so callers need only skip their work on null
    // and must not call fail() again.
    GameObject* object_at(const std::string& path, const char* doing)
    {
        auto* o = engine().find(path);
        if (!o)
            fail(std::string(doing) + ": no object at " + path);
        return o;
    }

    // Builds the answer the simulated server gives for one path. `error` and `hang` are complete
    // in themselves and return early; otherwise options are read from left to right until a word
    // that gives the body ends the loop.
    Result serve(const Words& w)
    {
        const auto& path = w[1];
        SimRoute route;
        if (w[2] == "error") {
            route.kind = SimRoute::Kind::Error;
            route.error = w[3];
            sim_.server().serve(path, route);
            return std::nullopt;
        }
        if (w[2] == "hang") {
            route.kind = SimRoute::Kind::Hang;
            sim_.server().serve(path, route);
            return std::nullopt;
        }
        // Each option takes its key and one value, so i moves by two. With `status 404 after 0.5
        // text hello`, i goes 2, 4, 6, and `text` then ends the loop. Options must therefore stand
        // before the body.
        for (std::size_t i = 2; i < w.size();) {
            const auto& key = w[i];
            if (key == "status") {
                // The optional is opened without a test because the parser has already checked
                // that the word is a number; the other number words in this class rely on the same
                // check.
                route.status = static_cast<int>(*scenario_integer(w[i + 1]));
                i += 2;
            } else if (key == "after") {
                route.after = *scenario_number(w[i + 1]);
                i += 2;
            } else if (key == "reset" || key == "truncate" || key == "stall") {
                route.kind = key == "reset" ? SimRoute::Kind::Reset
                    : key == "truncate"     ? SimRoute::Kind::Truncate
                                            : SimRoute::Kind::Stall;
                // All three kinds keep their number in the same field, and as one route has one
                // kind, a later one of them replaces an earlier one.
                route.cut = static_cast<std::size_t>(*scenario_integer(w[i + 1]));
                i += 2;
            } else if (key == "file" || key == "template") {
                auto body = read_whole_file(relative(w[i + 1]));
                // An unreadable body file stops the scenario, since the requests that follow would
                // not get the intended answer.
                if (!body)
                    return Stop { relative(w[i + 1]).string() + ": cannot be read" };
                // Only a template has `${server}` filled in; a plain file is served byte for byte.
                route.body = key == "template" ? replace_server(*body, sim_.server().base_url()) : *body;
                break;
            } else if (key == "text") {
                route.body = replace_server(w[i + 1], sim_.server().base_url());
                break;
            } else {
                break; // empty
            }
        }
        sim_.server().serve(path, route);
        return std::nullopt;
    }

    // Picks the branch by the command word and reads the other words by position, relying on the
    // parser for their number and form. A word that no branch knows does nothing and returns
    // success, so a command added to the parser needs a branch here too.
    Result execute(const Words& w)
    {
        const auto& c = w[0];
        if (c == "game") {
            if (auto error = sim_.set_game(relative(w[1])))
                return Stop { *error };
        } else if (c == "app") {
            sim_.device().app_id = w[1];
        } else if (c == "net") {
            // Any word other than `none` and `carrier` ends up as the local network.
            sim_.device().reachability = w[1] == "none" ? Reachability::NotReachable
                : w[1] == "carrier"                     ? Reachability::CarrierData
                                                        : Reachability::LocalNetwork;
        } else if (c == "screen") {
            sim_.device().screen_width = static_cast<int>(*scenario_integer(w[1]));
            sim_.device().screen_height = static_cast<int>(*scenario_integer(w[2]));
        } else if (c == "frame-step") {
            sim_.set_frame_step(*scenario_number(w[1]));
        } else if (c == "random") {
            // The cast wraps a negative seed modulo 2^64, so -1 becomes 18446744073709551615 and
            // still gives a repeatable sequence.
            sim_.random().seed(static_cast<std::uint64_t>(*scenario_integer(w[1])));
        } else if (c == "pref") {
            auto& prefs = sim_.prefs();
            bool ok = true;
            // `delete` has its key in word 2, with no type or value after it; in the other form
            // the type is word 3 and the value word 4.
            if (w[1] == "delete")
                ok = prefs.delete_key(w[2]);
            else if (w[3] == "int")
                ok = prefs.set_int(w[2], static_cast<std::int32_t>(*scenario_integer(w[4])));
            else if (w[3] == "float")
                ok = prefs.set_float(w[2], static_cast<float>(*scenario_number(w[4])));
            else
                ok = prefs.set_string(w[2], w[4]);
            // A refused write is a failure rather than a Stop, so the scenario goes on without the
            // value.
            if (!ok)
                fail("the preference store refused to write " + in_quotes(w[2]));
        } else if (c == "file") {
            auto& files = sim_.files();
            bool ok = true;
            if (w[1] == "write") {
                ok = files.write_text(w[2], w[3]);
            } else if (w[1] == "copy") {
                // The source, word 3, is looked up from the scenario's folder, while the target,
                // word 2, is a name in the simulated data folder.
                auto bytes = read_whole_file(relative(w[3]));
                if (!bytes)
                    return Stop { relative(w[3]).string() + ": cannot be read" };
                ok = files.write_bytes(
                    w[2], { reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
            } else if (files.exists(w[2])) {
                // Reached only when the file is there. For a missing one ok stays true, so
                // removing a file twice is no failure.
                ok = files.remove(w[2]);
            }
            if (!ok)
                fail("the data folder refused to " + w[1] + " " + in_quotes(w[2]));
        } else if (c == "remote") {
            // The value's form decides its type: `true` and `false` are stored as bool, anything
            // else as an integer, so `1` is not a bool.
            if (w[2] == "true" || w[2] == "false")
                sim_.remote().set_bool(w[1], w[2] == "true");
            else
                sim_.remote().set_int(w[1], static_cast<int>(*scenario_integer(w[2])));
        } else if (c == "ping") {
            sim_.ping().set_reply(w[1] == "lost" ? std::nullopt
                                                 : std::optional<int>(static_cast<int>(*scenario_integer(w[1]))));
        } else if (c == "serve") {
            return serve(w);
        } else if (c == "sdk" || c == "event") {
            // A view of the words after the command word. It copies nothing and is valid only as
            // long as w.
            std::span<const std::string> rest(w.data() + 1, w.size() - 1);
            auto error = c == "sdk" ? sim_.ads().sdk_command(rest) : sim_.ads().event_command(rest);
            if (error)
                fail(*error);
        } else if (c == "load") {
            if (auto error = sim_.load(w[1]))
                return Stop { *error };
        } else if (c == "frames") {
            return frames(*scenario_integer(w[1]));
        } else if (c == "wait") {
            return wait(*scenario_number(w[1]));
        } else if (c == "until") {
            // Without the optional limit in word 4 the line has 10 seconds to appear.
            return until_log(w[2], w.size() == 5 ? *scenario_number(w[4]) : 10.0);
        } else if (c == "press") {
            if (auto* o = object_at(w[1], "press")) {
                // A player can press only what is on screen.
                auto* button = o->get_component<Button>();
                // A Button that is marked as removed is treated like a missing one; the next test
                // keeps hidden and disabled buttons from being pressed.
                if (!button || button->removed())
                    fail("press: " + w[1] + " has no Button");
                else if (!button->active_and_enabled())
                    fail("press: the button at " + w[1] + " is hidden or disabled");
                else
                    button->press();
            }
        } else if (c == "call") {
            call(w);
        } else if (c == "show" || c == "hide") {
            if (auto* o = object_at(w[1], c.c_str()))
                o->set_active(c == "show");
        } else if (c == "restart") {
            mark_printed("restart");
            sim_.restart();
        } else if (c == "mark") {
            // Points one past the last line, so later log expectations see only what is written
            // from now on.
            mark_ = lines().size();
        } else if (c == "phase") {
            mark_printed("phase " + w[1]);
            summary_.phase(w[1], sim_);
        } else if (c == "expect") {
            return expect(w);
        }
        return std::nullopt;
    }

    // Runs a named operation on a component found by path. A missing object or component is a
    // failure, not a Stop.
    void call(const Words& w)
    {
        auto name = split_member(w[1]);
        auto* o = object_at(name.path, "call");
        if (!o)
            return;
        auto* component = o->get_component(name.type);
        if (!component) {
            fail("call: " + name.path + " has no " + name.type);
            return;
        }
        // Not tested for null, because check_names() has already found this operation on the named
        // type.
        const auto* op = component->type().operation(name.member);
        Json arg;
        if (w.size() == 3) {
            // The word's form picks the argument's type: `3` is an integer, `0.5` a double and
            // `fast` a string. Integer comes first because `3` would also pass as a double. Quotes
            // are gone by now, so a quoted "3" is an integer as well.
            if (auto i = scenario_integer(w[2]))
                arg = *i;
            else if (auto d = scenario_number(w[2]))
                arg = *d;
            else
                arg = w[2];
        }
        engine().guarded(*component, name.member.c_str(), [&] { op->call(*component, arg); });
    }

    // Compares the present state with the words and runs no frame, so anything that needs time
    // must be waited for first. Mismatches go to fail(); only an unreadable reference file of
    // `expect file` gives a Stop.
    Result expect(const Words& w)
    {
        const auto& what = w[1];
        if (what == "log" || what == "error") {
            // `log` accepts a line of any level, `error` only one written at error level.
            if (count_lines(w[2], what == "error") == 0)
                fail("expected " + std::string(what == "error" ? "error line " : "log line ") + in_quotes(w[2])
                    + "; not written since the last mark" + near_miss(w[2]));
        } else if (what == "no-log") {
            if (auto n = count_lines(w[2]))
                fail("expected no log line " + in_quotes(w[2]) + "; written " + std::to_string(n) + " time(s)");
        } else if (what == "log-count") {
            auto n = count_lines(w[2]);
            auto want = *scenario_integer(w[3]);
            if (static_cast<long long>(n) != want)
                fail("expected log line " + in_quotes(w[2]) + " " + std::to_string(want) + " time(s); written "
                    + std::to_string(n) + " time(s)");
        } else if (what == "order") {
            // A single position moves forward through the log, and other lines may lie between the
            // expected ones. With the log a, x, b, a, the order `a b` holds and `b b` does not.
            std::size_t at = mark_;
            for (std::size_t k = 2; k < w.size(); ++k) {
                while (at < lines().size() && lines()[at].text != w[k])
                    ++at;
                if (at >= lines().size()) {
                    fail("expected log line " + in_quotes(w[k]) + (k == 2 ? "" : " after " + in_quotes(w[k - 1]))
                        + "; not written in that order since the last mark");
                    // One missing line ends the search, so a broken order counts as one failure,
                    // not one for each word after it.
                    break;
                }
                // Steps past the matched line, so a text given twice needs two lines.
                ++at;
            }
        } else if (what == "pref") {
            expect_pref(w[2], w[3]);
        } else if (what == "active" || what == "inactive") {
            // A missing object fails here even for `inactive`; `gone` is the expectation for that.
            if (auto* o = object_at(w[2], ("expect " + what).c_str()))
                if (o->active_in_hierarchy() != (what == "active"))
                    fail("expected " + w[2] + " to be " + what + "; it is "
                        + (o->active_in_hierarchy() ? "active" : "inactive"));
        } else if (what == "exists") {
            if (!engine().find(w[2]))
                fail("expected an object at " + w[2] + "; there is none");
        } else if (what == "gone") {
            if (engine().find(w[2]))
                fail("expected no object at " + w[2] + "; there is one");
        } else if (what == "text") {
            if (auto* o = object_at(w[2], "expect text")) {
                auto* text = o->get_component<Text>();
                if (!text || text->removed())
                    fail("expect text: " + w[2] + " has no Text");
                else if (text->text != w[3])
                    fail("expected text " + in_quotes(w[3]) + " at " + w[2] + "; found " + in_quotes(text->text));
            }
        } else if (what == "picture") {
            expect_picture(w[2], w[3]);
        } else if (what == "field") {
            auto name = split_member(w[2]);
            if (auto* o = object_at(name.path, "expect field")) {
                auto* component = o->get_component(name.type);
                if (!component) {
                    fail("expect field: " + name.path + " has no " + name.type);
                } else {
                    // The field is used without a null test because check_names() has looked it up
                    // before the run.
                    auto value = component->type().field(name.member)->get(*component);
                    if (!value_matches(value, w[3]))
                        fail("expected " + w[2] + " to be " + w[3] + "; found " + describe_value(value));
                }
            }
        } else if (what == "static") {
            auto dot = w[2].find('.');
            auto* type = registry().find(w[2].substr(0, dot));
            auto value = type->static_field(w[2].substr(dot + 1))->get(engine());
            if (!value_matches(value, w[3]))
                fail("expected " + w[2] + " to be " + w[3] + "; found " + describe_value(value));
        } else if (what == "timescale" || what == "volume") {
            double actual = what == "timescale" ? engine().time_scale() : engine().master_volume;
            if (!numbers_match(actual, *scenario_number(w[2])))
                fail("expected " + what + " " + w[2] + "; found " + format_number(actual));
        } else if (what == "audio-paused") {
            if (engine().audio_paused != (w[2] == "true"))
                fail("expected audio-paused " + w[2] + "; found " + (engine().audio_paused ? "true" : "false"));
        } else if (what == "sdk") {
            // An unknown counter fails with its own message, so a misspelt name is not taken for a
            // count of zero.
            auto value = sim_.ads().counter(w[2], w[3]);
            auto want = *scenario_integer(w[4]);
            if (!value)
                fail("expect sdk: " + w[2] + " has no counter " + in_quotes(w[3]));
            else if (*value != want)
                fail("expected sdk " + w[2] + " " + w[3] + " " + std::to_string(want) + "; found "
                    + std::to_string(*value));
        } else if (what == "opened") {
            const auto& opened = sim_.opener().opened;
            if (std::find(opened.begin(), opened.end(), w[2]) == opened.end())
                fail("expected " + in_quotes(w[2]) + " to have been opened; opened: " + opened_list());
        } else if (what == "opened-count") {
            auto want = *scenario_integer(w[2]);
            if (static_cast<long long>(sim_.opener().opened.size()) != want)
                fail("expected " + w[2] + " opened address(es); found " + std::to_string(sim_.opener().opened.size())
                    + ": " + opened_list());
        } else if (what == "file") {
            return expect_file(w);
        } else if (what == "requests") {
            auto n = sim_.server().requests(w[2]);
            auto want = *scenario_integer(w[3]);
            if (n != want)
                fail("expected " + std::to_string(want) + " request(s) of " + w[2] + "; found " + std::to_string(n));
        } else if (what == "scene") {
            if (engine().active_scene_name() != w[2])
                fail("expected scene " + w[2] + "; found " + in_quotes(engine().active_scene_name()));
        }
        return std::nullopt;
    }

    // Points at a line that differs only a little, the usual reason a log expectation fails.
    std::string near_miss(const std::string& text)
    {
        // A very short text would match lines that have nothing to do with it, so it gets no hint.
        if (text.size() < 4)
            return {};
        // Lines are compared by their first 12 characters at most: "Loading scene Menu" is cut to
        // "Loading scen" and so finds "Loading scene Main". After `expect error` the hint may even
        // be the same text, written at another level.
        auto head = text.substr(0, std::min<std::size_t>(text.size(), 12));
        // Goes from the newest line back to mark_. The test comes before the decrement, so with 3
        // lines and mark_ 1 the body sees 2 and 1, and the unsigned index never wraps inside it.
        for (std::size_t i = lines().size(); i-- > mark_;)
            if (lines()[i].text.rfind(head, 0) == 0)
                return "; a similar line was written: " + in_quotes(lines()[i].text);
        return {};
    }

    std::string opened_list()
    {
        std::string s;
        for (const auto& u : sim_.opener().opened)
            s += (s.empty() ? "" : ", ") + in_quotes(u);
        return s.empty() ? "none" : s;
    }

    // Reads the wanted word according to the type that is stored, so the same word can match an
    // int, a float or a string. `absent` asks for a missing key, whatever the type.
    void expect_pref(const std::string& key, const std::string& want)
    {
        auto value = sim_.prefs().get(key);
        if (want == "absent") {
            if (value)
                fail("expected no preference " + in_quotes(key) + "; found " + describe_pref(*value));
            return;
        }
        if (!value) {
            fail("expected preference " + in_quotes(key) + " to be " + want + "; it is absent");
            return;
        }
        bool ok = false;
        if (auto* i = std::get_if<std::int32_t>(&*value)) {
            auto n = scenario_integer(want);
            ok = n && *n == *i;
        } else if (auto* f = std::get_if<float>(&*value)) {
            auto n = scenario_number(want);
            // The word is rounded to float before comparing. A stored 0.1 widens to about
            // 0.100000001490116, which is not the double 0.1, so comparing doubles alone would
            // reject the word `0.1`.
            ok = n && (static_cast<float>(*n) == *f || *n == static_cast<double>(*f));
        } else {
            ok = std::get<std::string>(*value) == want;
        }
        if (!ok)
            fail("expected preference " + in_quotes(key) + " to be " + want + "; found " + describe_pref(*value));
    }

    // Names the stored type as well, so that the int 3 and the string "3" look different in a
    // message.
    static std::string describe_pref(const PrefValue& v)
    {
        if (auto* i = std::get_if<std::int32_t>(&v))
            return "int " + std::to_string(*i);
        if (auto* f = std::get_if<float>(&v))
            return "float " + format_number(*f);
        return "string " + in_quotes(std::get<std::string>(v));
    }

    // Takes the first it finds of Image, RawImage and SpriteRenderer; on an object with several,
    // the later ones are not looked at.
    void expect_picture(const std::string& path, const std::string& want)
    {
        auto* o = object_at(path, "expect picture");
        if (!o)
            return;
        PictureRef shown;
        // Tells a component that shows nothing from an object with no such component; shown is
        // empty in both cases, but only the first may satisfy `none`.
        bool has = false;
        if (auto* image = o->get_component<Image>()) {
            shown = image->sprite;
            has = true;
        } else if (auto* raw = o->get_component<RawImage>()) {
            shown = raw->texture;
            has = true;
        } else if (auto* sprite = o->get_component<SpriteRenderer>()) {
            shown = sprite->sprite;
            has = true;
        }
        if (!has) {
            fail("expect picture: " + path + " has no Image, RawImage or SpriteRenderer");
            return;
        }
        std::string found = !shown ? "none" : shown->downloaded ? "downloaded" : shown->asset;
        // An asset name matches only a picture that was not downloaded, so a downloaded one has to
        // be expected with the word `downloaded`.
        bool ok = want == "none" ? !shown
            : want == "downloaded" ? (shown && shown->downloaded)
                                   : (shown && !shown->downloaded && shown->asset == want);
        if (!ok)
            fail("expected picture " + want + " at " + path + "; found " + found);
    }

    // Checks a file of the data folder for presence or content. The reference file comes from the
    // scenario's folder, and if it cannot be read the scenario stops; a missing file in the data
    // folder is only a failure.
    Result expect_file(const Words& w)
    {
        auto& files = sim_.files();
        const auto& name = w[2];
        const auto& kind = w[3];
        if (kind == "absent" || kind == "exists") {
            bool exists = files.exists(name);
            if (exists != (kind == "exists"))
                fail("expected file " + in_quotes(name) + " to be " + (kind == "exists" ? "there" : "absent") + "; it is "
                    + (exists ? "there" : "absent"));
            return std::nullopt;
        }
        std::optional<std::string> want;
        if (kind == "text") {
            want = w[4];
        } else {
            want = read_whole_file(relative(w[4]));
            if (!want)
                return Stop { relative(w[4]).string() + ": cannot be read" };
        }
        auto actual = files.read_text(name);
        // A text mismatch shows both texts, while a file mismatch gives only the two sizes, which
        // may be equal when the bytes differ.
        if (!actual)
            fail("expected file " + in_quotes(name) + (kind == "text" ? " to hold " + in_quotes(*want) : " to match " + w[4])
                + "; it is absent");
        else if (*actual != *want)
            fail("expected file " + in_quotes(name)
                + (kind == "text" ? " to hold " + in_quotes(*want) + "; found " + in_quotes(*actual)
                                  : " to have the bytes of " + w[4] + "; it differs (" + std::to_string(actual->size())
                           + " bytes, expected " + std::to_string(want->size()) + ")"));
        return std::nullopt;
    }

    const Scenario& scenario_;
    Simulation& sim_;
    SessionSummary summary_;
    fs::path base_;
    std::ostream& out_;
    bool quiet_ = false;
    int line_ = 0;
    int failed_ = 0;
    // Index of the first log line that expectations look at; 0 takes in the whole log until the
    // first `mark`.
    std::size_t mark_ = 0;
};

}

// Plays one scenario on a simulation the caller owns. The game from the options is set before the
// first command, so a `game` command in the scenario comes after it.
ScenarioOutcome ScenarioRunner::run(
    const Scenario& scenario, Simulation& sim, const fs::path& base, const RunnerOptions& options)
{
    if (sim.setup_error()) {
        err_ << scenario.file << ": " << *sim.setup_error() << '\n';
        // No failed expectation, but stopped: nothing of the scenario has run.
        return ScenarioOutcome { 0, true };
    }
    if (options.game)
        if (auto error = sim.set_game(*options.game)) {
            err_ << scenario.file << ": " << *error << '\n';
            return ScenarioOutcome { 0, true };
        }
    if (!options.quiet)
        sim.log().set_sink([this](const LogLine& line) { out_ << format_log_line(line) << std::endl; });
    Run run(scenario, sim, base, out_, options.quiet);
    auto outcome = run.go(err_);
    // The sink holds this runner's pointer and the simulation belongs to the caller, so it is
    // taken off before returning. The summary below is then printed without log lines between its
    // rows.
    sim.log().set_sink({});
    // Failed expectations do not hold back the summary; only a Stop does.
    if (options.summary && !outcome.stopped)
        run.summary().print(out_, sim);
    out_.flush();
    return outcome;
}

// Reads and parses the file before building the Simulation, so a typing mistake costs no set-up.
// Each file gets a Simulation object of its own, and its folder becomes the base for the names
// inside it.
ScenarioOutcome ScenarioRunner::run_file(const fs::path& file, const RunnerOptions& options)
{
    auto label = file.string();
    if (!options.quiet)
        out_ << "== " << label << std::endl;
    auto text = read_whole_file(file);
    if (!text) {
        err_ << label << ": cannot be read\n";
        return ScenarioOutcome { 0, true };
    }
    Scenario scenario;
    if (auto error = parse_scenario(label, *text, scenario)) {
        err_ << *error << '\n';
        return ScenarioOutcome { 0, true };
    }
    Simulation sim(SimulationOptions { options.data_dir, options.real_http, options.journal });
    return run(scenario, sim, file.parent_path(), options);
}

// Runs the files in the order given and goes on after a bad one. With one pass, one file of two
// failures and one stopped file it prints "1 passed, 2 failed" and returns 2.
int run_scenario_files(
    std::span<const std::string> files, const RunnerOptions& options, std::ostream& out, std::ostream& err)
{
    int passed = 0, failed = 0;
    bool any_stopped = false, any_failed = false;
    ScenarioRunner runner(out, err);
    for (const auto& file : files) {
        auto outcome = runner.run_file(file, options);
        // Pushes the error messages out before the FAIL line goes to the other stream.
        err.flush();
        if (outcome.stopped || outcome.failed) {
            ++failed;
            any_stopped |= outcome.stopped;
            any_failed |= outcome.failed > 0;
            // A stop counts as one more: two missed expectations and then a Stop print "(3
            // failed)".
            out << "FAIL " << file << " (" << (outcome.failed + (outcome.stopped ? 1 : 0)) << " failed)" << std::endl;
        } else {
            ++passed;
            if (!options.quiet)
                out << "PASS " << file << std::endl;
        }
    }
    out << passed << " passed, " << failed << " failed" << std::endl;
    // A stopped file outranks failed expectations: 2 if any file stopped, 1 if there were only
    // failures, else 0.
    return any_stopped ? 2 : any_failed ? 1 : 0;
}

}
