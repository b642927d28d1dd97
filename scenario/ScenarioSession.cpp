/*
 * Carries out parsed scenario commands against one Simulation and turns each into a Step that is
 * done, failed or stopped. A single typed line enters through execute, which parses it, passes it
 * to check and then to run; a caller with a whole list of commands uses check and run directly.
 * Since check looks up the types, operations and fields a command names, it has to come before
 * run, whose Visitor dereferences those lookups untested. The Visitor overloads share the
 * session's log mark, request mark and invariants, so what an expectation sees depends on the
 * commands run before it. After the overload returns, run looks for a broken invariant and counts
 * the failure.
 */
#include <pitstop/scenario/ScenarioSession.h>

#include <pitstop/scene/ServerTemplate.h>

#include <pitstop/base/ReadFile.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>
#include <pitstop/scene/ObjectTree.h>
#include <pitstop/scenario/ValueMatch.h>

#include <algorithm>
#include <cstdio>

namespace pitstop {

namespace fs = std::filesystem;
namespace sc = scenario;

namespace {

// Slack for comparing clock values that may carry rounding. Ten steps of 0.1 added as doubles come
// to 0.9999999999999999, and without the slack a wait of 1 s would then take an eleventh frame.
constexpr double time_epsilon = 1e-9;

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string replace_server(const std::string& text, const std::string& base) { return expand_server_template(text, base); }

// Puts the stored type in front of the value, so that a message tells int 1 from string "1" when
// an expectation misses because of the type.
std::string describe_pref(const PrefValue& v)
{
    if (auto* i = std::get_if<std::int32_t>(&v))
        return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&v))
        return "float " + format_number(*f);
    // std::get throws for another alternative, so a new kind of PrefValue needs its own branch
    // above this line.
    return "string " + in_quotes(std::get<std::string>(v));
}

}

using Step = ScenarioSession::Step;

// One command against the session's Simulation; every overload answers with the Step it came to.
class ScenarioSession::Visitor {
public:
    Visitor(ScenarioSession& session, const fs::path& base) : s_(session), sim_(*session.sim_), base_(base) {}

    // The device and the world.
    Step operator()(const sc::Game& c)
    {
        // Inside this if, `done` is the result and hides the method of the same name. The return
        // further down is outside its scope and calls the method. The same pattern recurs wherever
        // a frame or a load is tried.
        if (auto done = sim_.set_game(relative(c.folder)); !done)
            return stop(done.error());
        return done();
    }
    Step operator()(const sc::App& c)
    {
        sim_.device().app_id = c.id;
        return done();
    }
    Step operator()(const sc::Net& c)
    {
        sim_.device().reachability = c.reachability;
        // Traced, as the world's settings are, so that a rule model reading the trace later knows what the
        // game found when it asked in between.
        sim_.record_run("net", { { "online", c.reachability == Reachability::NotReachable ? "no" : "yes" } });
        return done();
    }
    Step operator()(const sc::Screen& c)
    {
        sim_.device().screen_width = c.width;
        sim_.device().screen_height = c.height;
        return done();
    }
    Step operator()(const sc::FrameStep& c)
    {
        sim_.set_frame_step(c.seconds);
        return done();
    }
    Step operator()(const sc::RandomSeed& c)
    {
        sim_.random().seed(c.seed);
        return done();
    }
    Step operator()(const sc::PrefSet& c)
    {
        auto& prefs = sim_.prefs();
        auto written = std::visit(
            [&](const auto& value) {
                using V = std::decay_t<decltype(value)>;
                // The lambda's parameter is a const reference, so V has to be decayed first.
                // Without that neither comparison would match, and a number would fall through to
                // the set_string branch.
                if constexpr (std::is_same_v<V, std::int32_t>)
                    return prefs.set_int(c.key, value);
                else if constexpr (std::is_same_v<V, float>)
                    return prefs.set_float(c.key, value);
                else
                    return prefs.set_string(c.key, value);
            },
            c.value);
        // Done before the result is looked at, so the invariants are rebased whether or not the
        // store took the write.
        rebase();
        // A refusal is a failed step and not a stop, so a scenario that has told the store to
        // refuse writes can still go on to later commands.
        return written ? done() : fail("the preference store refused to write " + in_quotes(c.key));
    }
    Step operator()(const sc::PrefDelete& c)
    {
        auto deleted = sim_.prefs().delete_key(c.key);
        rebase();
        return deleted ? done() : fail("the preference store refused to write " + in_quotes(c.key));
    }
    Step operator()(const sc::PrefRefuse& c)
    {
        // An empty key selects the form that refuses a number of batches. With a key given,
        // c.batches is not looked at.
        if (c.key.empty())
            sim_.refuse_store_batches(c.batches);
        else
            sim_.refuse_store_key(c.key);
        return done();
    }
    Step operator()(const sc::FileWrite& c)
    {
        return sim_.files().write_text(c.name, c.text) ? done() : fail("the data folder refused to write " + in_quotes(c.name));
    }
    Step operator()(const sc::FileCopy& c)
    {
        // The source belongs to the scenario, so failing to read it stops the run. The data folder
        // refusing the copy further down is just a failed step.
        auto bytes = read_file(relative(c.source));
        if (!bytes)
            return stop(bytes.error());
        // Passes a view of the string's bytes, not a copy of them, so `bytes` has to stay alive
        // until the call returns.
        bool ok = sim_.files().write_bytes(c.name, { reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
        return ok ? done() : fail("the data folder refused to copy " + in_quotes(c.name));
    }
    Step operator()(const sc::FileDelete& c)
    {
        auto& files = sim_.files();
        // Deleting a file that is not there counts as done. The step fails when the file exists
        // and remove reports that it did not go.
        if (files.exists(c.name) && !files.remove(c.name))
            return fail("the data folder refused to delete " + in_quotes(c.name));
        return done();
    }
    Step operator()(const sc::Remote& c)
    {
        if (auto* b = std::get_if<bool>(&c.value))
            sim_.remote().set_bool(c.key, *b);
        else
            sim_.remote().set_int(c.key, std::get<int>(c.value));
        // The trace takes text, so a flag is written as true or false and a number in decimal.
        sim_.record_run("remote", { { "key", c.key },
            { "value", std::holds_alternative<bool>(c.value) ? (std::get<bool>(c.value) ? "true" : "false")
                                                              : std::to_string(std::get<int>(c.value)) } });
        return done();
    }
    Step operator()(const sc::Ping& c)
    {
        sim_.ping().set_reply(c.reply_ms);
        return done();
    }
    Step operator()(const sc::Serve& c)
    {
        // A copy, because the body may be rewritten below while the command has to stay as it was
        // parsed.
        SimRoute route = c.route;
        // An inline body is expanded when the command asks for it. A body from a file is expanded
        // when it is marked as a template, and otherwise served exactly as read.
        if (c.body == sc::Serve::Body::Given) {
            if (c.expand)
                route.body = replace_server(route.body, sim_.server().base_url());
        } else {
            auto body = read_file(relative(c.source));
            if (!body)
                return stop(body.error());
            route.body = c.body == sc::Serve::Body::Template ? replace_server(*body, sim_.server().base_url()) : *body;
        }
        sim_.server().serve(c.path, route);
        return done();
    }
    Step operator()(const sc::Sdk& c)
    {
        sim_.ads().apply(c.setting);
        return done();
    }
    Step operator()(const sc::Event& c)
    {
        // An event that cannot be raised is a failed step, so the commands after it still run.
        auto raised = sim_.ads().raise(c.event);
        return raised ? done() : fail(raised.error());
    }

    // The app.
    Step operator()(const sc::Load& c)
    {
        if (auto done = sim_.load(c.scene); !done)
            return stop(done.error());
        return done();
    }
    Step operator()(const sc::Frames& c)
    {
        // The first frame that returns an error ends the loop and stops the run. A count of 0 runs
        // no frame and still answers with the current time.
        for (long long i = 0; i < c.count; ++i)
            if (auto done = sim_.frame(); !done)
                return stop(done.error());
        return at_time();
    }
    Step operator()(const sc::Wait& c)
    {
        // The wait ends on a whole frame at or after the moment asked for. With frames of 0.25 s,
        // a wait of 0.6 s runs three frames and ends 0.15 s late.
        const double until = engine().unscaled_time() + c.seconds;
        while (engine().unscaled_time() + time_epsilon < until)
            if (auto done = sim_.frame(); !done)
                return stop(done.error());
        return at_time();
    }
    Step operator()(const sc::UntilLog& c)
    {
        const double deadline = engine().unscaled_time() + c.within;
        // Lives outside the lambda so that each search takes up where the last one ended and no
        // line is compared twice. It starts at the mark, so a line already written since then
        // meets the command without running a frame.
        std::uint64_t checked = since_mark();
        auto written = [&] {
            // The log holds a window of recent lines, and frames run in between may push old ones
            // out. Moving up to first_index keeps at() from being asked for a line that is gone.
            for (checked = std::max(checked, lines().first_index()); checked < lines().end_index(); ++checked)
                if (lines().at(checked).text == c.text)
                    return true;
            return false;
        };
        while (!written()) {
            // Tested after the log has been searched, so a line written by the very last frame
            // still counts. With `within` at 0 the lines since the mark are searched once and no
            // frame runs.
            if (engine().unscaled_time() + time_epsilon >= deadline)
                return fail("expected log line " + in_quotes(c.text) + " within " + format_number(c.within)
                    + " s; not written");
            if (auto done = sim_.frame(); !done)
                return stop(done.error());
        }
        return at_time();
    }
    Step operator()(const sc::Press& c)
    {
        auto* o = engine().find(c.path);
        if (!o)
            return no_object("press", c.path);
        // A player can press only what is on screen.
        auto* button = o->get_component<Button>();
        // A Button that is still found on the object but marked as removed is treated as no
        // Button.
        if (!button || button->removed())
            return fail("press: " + c.path + " has no Button");
        if (!button->active_and_enabled())
            return fail("press: the button at " + c.path + " is hidden or disabled");
        // The press as the player made it, with what the scene bound to the button, for the rule models:
        // by the time they read it the screen may be gone.
        std::vector<std::pair<std::string, std::string>> args { { "object", c.path },
            { "online", sim_.device().reachability == Reachability::NotReachable ? "no" : "yes" } };
        // Each binding adds a call and an arg entry in the order they are bound, so the same keys
        // can occur several times. That is why args is a list of pairs and not a map. A null
        // argument becomes empty text.
        for (const auto& binding : button->onClick) {
            args.emplace_back("call", binding.call);
            args.emplace_back("arg", binding.arg.is_null() ? "" : binding.arg.dump());
        }
        // Recorded before press() runs, so that whatever the press itself puts in the trace comes
        // after it.
        sim_.record_run("press", std::move(args));
        button->press();
        return done();
    }
    Step operator()(const sc::SetActive& c)
    {
        auto* o = engine().find(c.path);
        if (!o)
            return no_object(c.active ? "show" : "hide", c.path);
        o->set_active(c.active);
        return done();
    }
    Step operator()(const sc::Call& c)
    {
        const auto& name = c.target;
        auto* o = engine().find(name.path);
        if (!o)
            return no_object("call", name.path);
        auto* component = o->get_component(name.type);
        if (!component)
            return fail("call: " + name.path + " has no " + name.type);
        // Not tested for null: check has already found an operation of this name on the type the
        // command names.
        const auto* op = component->type().operation(name.member);
        // A call written without an argument converts a JSON null instead, which leaves it to the
        // operation to accept or refuse having none.
        auto argument = c.argument ? op->argument_from_word(*c.argument) : op->convert_argument(Json());
        if (!argument)
            return stop(argument.error()); // checked before the run; a component of another type with this name
        const Json& arg = *argument;
        // The lambda holds references to locals of this method, so it has to be called before
        // guarded returns. The rebase below relies on the same thing.
        engine().guarded(*component, name.member.c_str(), [&] { op->call(*component, arg); });
        // An operation the player cannot reach: what it credits or stores is the scenario's own doing.
        rebase();
        return done();
    }
    Step operator()(const sc::Restart&)
    {
        // Neither mark moves here. Expectations after a restart still reach back to the last mark,
        // as far as the log holds those lines, unless the scenario sets a new one.
        sim_.restart();
        return done();
    }
    Step operator()(const sc::Mark&)
    {
        // The index the next line will get. If the last line written has index 41 the mark is 42,
        // so lines up to 41 no longer count.
        s_.mark_ = lines().end_index();
        // This one number serves both as an index and as an id. After three requests it is 3: the
        // next request has index 3 and id 4, so an index at or above the mark and an id above it
        // pick the same requests.
        s_.request_mark_ = sim_.trace().requests().end_index();
        return done();
    }
    Step operator()(const sc::Phase& c)
    {
        sim_.record_run("phase", { { "name", c.name } });
        return done();
    }
    Step operator()(const sc::Include& c)
    {
        auto included = read_scenario_file(relative(c.file));
        if (!included)
            return stop(included.error());
        // The whole included file is checked before its first command runs, so an unknown name
        // near its end stops it with nothing done yet.
        for (const auto& command : included->commands)
            if (auto checked = s_.check(command); !checked)
                return stop(command.file + ":" + std::to_string(command.line) + ": " + checked.error());
        // As a file's includes run: each command in turn, failures reported and counted one by one.
        Step all { Step::Kind::Done, "ran " + std::to_string(included->commands.size()) + " command(s) of " + c.file };
        // The nested run calls below add each failure to failed_ themselves. Without this flag the
        // outer run would count the include once more: two failures inside would come to 3.
        all.counted = true;
        std::string failures;
        for (const auto& command : included->commands) {
            // Going through the session's run, not straight to a Visitor, gives each included
            // command its own trace record, invariant check and count, and its own base folder for
            // relative paths.
            auto step = s_.run(command);
            all.output += step.output;
            auto where = command.file + ":" + std::to_string(command.line) + ": ";
            // Failures gathered before the stop go in front of its message, since the caller gets
            // a single Step for the whole include and they would otherwise be lost.
            if (step.kind == Step::Kind::Stopped)
                return Step { Step::Kind::Stopped, failures + where + step.text, all.output, true };
            if (step.kind == Step::Kind::Failed) {
                failures += where + step.text + "\n";
                all.kind = Step::Kind::Failed;
            }
        }
        if (all.kind == Step::Kind::Failed) {
            // The kind turns to Failed only together with an added line, so failures is not empty
            // here. This takes off its last newline.
            failures.pop_back();
            all.text = failures;
        }
        return all;
    }
    Step operator()(const sc::Dump& c)
    {
        auto tree = object_tree(engine(), c.path);
        if (!tree)
            return no_object("dump", c.path);
        // The tree travels in the step's output, apart from its text, which the runner prints for
        // a failed or stopped step.
        return Step { Step::Kind::Done, "done", *tree };
    }

    // Expectations.
    Step operator()(const sc::ExpectLog& c)
    {
        if (count_lines(c.text, c.errors_only) == 0)
            return fail("expected " + std::string(c.errors_only ? "error line " : "log line ") + in_quotes(c.text)
                + "; not written since the last mark" + near_miss(c.text));
        return met();
    }
    Step operator()(const sc::ExpectNoLog& c)
    {
        if (auto n = count_lines(c.text))
            return fail("expected no log line " + in_quotes(c.text) + "; written " + std::to_string(n) + " time(s)");
        return met();
    }
    Step operator()(const sc::ExpectLogCount& c)
    {
        auto n = count_lines(c.text);
        if (static_cast<long long>(n) != c.count)
            return fail("expected log line " + in_quotes(c.text) + " " + std::to_string(c.count) + " time(s); written "
                + std::to_string(n) + " time(s)");
        return met();
    }
    Step operator()(const sc::ExpectOrder& c)
    {
        // Searches for the texts as a sequence that may have other lines in between: lines A, X, B
        // meet an order of A, B, while B, A do not.
        std::uint64_t at = since_mark();
        for (std::size_t k = 0; k < c.texts.size(); ++k) {
            while (at < lines().end_index() && lines().at(at).text != c.texts[k])
                ++at;
            if (at >= lines().end_index())
                return fail("expected log line " + in_quotes(c.texts[k])
                    + (k == 0 ? "" : " after " + in_quotes(c.texts[k - 1]))
                    + "; not written in that order since the last mark");
            // Steps past the matched line so that it cannot serve twice: an order of A, A needs
            // two lines.
            ++at;
        }
        return met();
    }
    Step operator()(const sc::ExpectPref& c)
    {
        auto value = sim_.prefs().get(c.key);
        // The word absent is taken here as a demand that the key is missing, so a stored string
        // that reads absent fails this expectation.
        if (c.value == "absent") {
            if (value)
                return fail("expected no preference " + in_quotes(c.key) + "; found " + describe_pref(*value));
            return met();
        }
        if (!value)
            return fail("expected preference " + in_quotes(c.key) + " to be " + c.value + "; it is absent");
        bool ok = false;
        if (auto* i = std::get_if<std::int32_t>(&*value)) {
            // The stored type decides how the expected word is read. A word that does not parse as
            // an integer gives no value, and the expectation fails.
            auto n = scenario_integer(c.value);
            ok = n && *n == *i;
        } else if (auto* f = std::get_if<float>(&*value)) {
            auto n = scenario_number(c.value);
            // The word 0.1 read as a double is not equal to a stored float 0.1, which widens to
            // 0.10000000149011612. Rounding the word to float first makes the two equal.
            ok = n && (static_cast<float>(*n) == *f || *n == static_cast<double>(*f));
        } else {
            ok = std::get<std::string>(*value) == c.value;
        }
        if (!ok)
            return fail("expected preference " + in_quotes(c.key) + " to be " + c.value + "; found " + describe_pref(*value));
        return met();
    }
    Step operator()(const sc::ExpectActive& c)
    {
        const char* what = c.active ? "active" : "inactive";
        auto* o = engine().find(c.path);
        if (!o)
            return no_object(std::string("expect ") + what, c.path);
        if (o->active_in_hierarchy() != c.active)
            return fail("expected " + c.path + " to be " + what + "; it is "
                + (o->active_in_hierarchy() ? "active" : "inactive"));
        return met();
    }
    Step operator()(const sc::ExpectExists& c)
    {
        bool there = engine().find(c.path) != nullptr;
        if (c.exists && !there)
            return fail("expected an object at " + c.path + "; there is none; " + missing_object_hint(engine(), c.path));
        if (!c.exists && there)
            return fail("expected no object at " + c.path + "; there is one");
        return met();
    }
    Step operator()(const sc::ExpectText& c)
    {
        auto* o = engine().find(c.path);
        if (!o)
            return no_object("expect text", c.path);
        auto* text = o->get_component<Text>();
        if (!text || text->removed())
            return fail("expect text: " + c.path + " has no Text");
        if (text->text != c.text)
            return fail("expected text " + in_quotes(c.text) + " at " + c.path + "; found " + in_quotes(text->text));
        return met();
    }
    Step operator()(const sc::ExpectPicture& c)
    {
        auto* o = engine().find(c.path);
        if (!o)
            return no_object("expect picture", c.path);
        // The first component found decides, in the order Image, RawImage, SpriteRenderer. An
        // Image without a sprite ends the search with no picture, even if a SpriteRenderer on the
        // same object has one. `has` keeps that case apart from an object with none of the three.
        PictureRef shown;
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
        if (!has)
            return fail("expect picture: " + c.path + " has no Image, RawImage or SpriteRenderer");
        const auto& want = c.picture;
        std::string found = !shown ? "none" : shown->downloaded ? "downloaded" : shown->asset;
        // The words none and downloaded are matched before asset names. A downloaded picture is
        // not met by an asset name, even if its asset field holds that name.
        bool ok = want == "none" ? !shown
            : want == "downloaded" ? (shown && shown->downloaded)
                                   : (shown && !shown->downloaded && shown->asset == want);
        if (!ok)
            return fail("expected picture " + want + " at " + c.path + "; found " + found);
        return met();
    }
    Step operator()(const sc::ExpectField& c)
    {
        const auto& name = c.field;
        auto* o = engine().find(name.path);
        if (!o)
            return no_object("expect field", name.path);
        auto* component = o->get_component(name.type);
        if (!component)
            return fail("expect field: " + name.path + " has no " + name.type);
        // Neither the type nor the member is tested here: check has confirmed that the named type
        // has this field.
        auto value = component->type().field(name.member)->get(*component);
        if (!value_matches(value, c.value))
            return fail("expected " + name.path + "#" + name.type + "." + name.member + " to be " + c.value + "; found "
                + describe_value(value));
        return met();
    }
    Step operator()(const sc::ExpectStatic& c)
    {
        // Both lookups are dereferenced directly, which holds because check refuses an unknown
        // type or class-wide field before the command runs.
        auto value = registry().find(c.type)->static_field(c.field)->get(engine());
        if (!value_matches(value, c.value))
            return fail("expected " + c.type + "." + c.field + " to be " + c.value + "; found " + describe_value(value));
        return met();
    }
    Step operator()(const sc::ExpectTimescale& c) { return number("timescale", engine().time_scale(), c.value); }
    Step operator()(const sc::ExpectVolume& c) { return number("volume", engine().master_volume(), c.value); }
    Step operator()(const sc::ExpectAudioPaused& c)
    {
        auto word = [](bool b) { return b ? "true" : "false"; };
        if (engine().audio_paused() != c.paused)
            return fail(std::string("expected audio-paused ") + word(c.paused) + "; found " + word(engine().audio_paused()));
        return met();
    }
    Step operator()(const sc::ExpectSdk& c)
    {
        // Counter names are not covered by check, so an unknown one shows up here, as a failed
        // step.
        auto value = sim_.ads().counter(c.net, c.counter);
        if (!value)
            return fail("expect sdk: " + c.net + " has no counter " + in_quotes(c.counter));
        if (*value != c.count)
            return fail("expected sdk " + c.net + " " + c.counter + " " + std::to_string(c.count) + "; found "
                + std::to_string(*value));
        return met();
    }
    Step operator()(const sc::ExpectOpened& c)
    {
        const auto& opened = sim_.opener().opened;
        // The mark plays no part here: the opener's whole list is searched, not just what was
        // opened since the last mark. The count below is taken over the same list.
        if (std::find(opened.begin(), opened.end(), c.url) == opened.end())
            return fail("expected " + in_quotes(c.url) + " to have been opened; opened: " + opened_list());
        return met();
    }
    Step operator()(const sc::ExpectOpenedCount& c)
    {
        auto n = sim_.opener().opened.size();
        if (static_cast<long long>(n) != c.count)
            return fail("expected " + std::to_string(c.count) + " opened address(es); found " + std::to_string(n) + ": "
                + opened_list());
        return met();
    }
    Step operator()(const sc::ExpectFile& c)
    {
        using Kind = sc::ExpectFile::Kind;
        auto& files = sim_.files();
        if (c.kind == Kind::Absent || c.kind == Kind::Exists) {
            bool exists = files.exists(c.name);
            bool want = c.kind == Kind::Exists;
            if (exists != want)
                return fail("expected file " + in_quotes(c.name) + " to be " + (want ? "there" : "absent") + "; it is "
                    + (exists ? "there" : "absent"));
            return met();
        }
        std::optional<std::string> want;
        if (c.kind == Kind::Text) {
            want = c.argument;
        } else {
            // Here the argument is a path to a file of the scenario, not the text itself. If it
            // cannot be read the run stops, whereas the file under test being absent is a failed
            // expectation.
            auto bytes = read_file(relative(c.argument));
            if (!bytes)
                return stop(bytes.error());
            want = std::move(*bytes);
        }
        const bool text = c.kind == Kind::Text;
        auto actual = files.read_text(c.name);
        if (!actual)
            return fail("expected file " + in_quotes(c.name)
                + (text ? " to hold " + in_quotes(*want) : " to match " + c.argument) + "; it is absent");
        // For text both contents are quoted. For a file comparison just the sizes are given, and
        // they can be equal when the bytes differ.
        if (*actual != *want)
            return fail("expected file " + in_quotes(c.name)
                + (text ? " to hold " + in_quotes(*want) + "; found " + in_quotes(*actual)
                        : " to have the bytes of " + c.argument + "; it differs (" + std::to_string(actual->size())
                           + " bytes, expected " + std::to_string(want->size()) + ")"));
        return met();
    }
    Step operator()(const sc::ExpectRequests& c)
    {
        auto n = sim_.server().requests(c.path);
        if (n != c.count)
            return fail("expected " + std::to_string(c.count) + " request(s) of " + c.path + "; found " + std::to_string(n));
        return met();
    }
    Step operator()(const sc::ExpectScene& c)
    {
        if (engine().active_scene_name() != c.name)
            return fail("expected scene " + c.name + "; found " + in_quotes(engine().active_scene_name()));
        return met();
    }

    Step operator()(const sc::ExpectInvariants&)
    {
        // The command can be the first to ask for invariants, for example on a typed line, so it
        // starts the checking itself. The runner starts it ahead of the first command when a
        // scenario contains this one.
        if (!s_.invariants_)
            s_.check_invariants();
        s_.invariants_->check(sim_);
        if (const auto& v = s_.invariants_->violation()) {
            // Set so that run does not report the same violation again after a later command.
            // Another command of this kind still fails for as long as a violation is held.
            s_.invariant_reported_ = true;
            return fail("invariant " + in_quotes(v->name) + " failed: " + v->evidence);
        }
        return done();
    }
    Step operator()(const sc::ExpectRequest& c)
    {
        using Kind = sc::ExpectRequest::Kind;
        // Request ids count from 1 in the order requests began, so the latest of the label is one since the
        // mark when its id is past the mark.
        const AdRequest* latest = sim_.trace().latest(c.label);
        // With a mark of 3, a latest request with id 3 is from before the mark and is dropped,
        // while id 4 is kept.
        if (latest && std::uint64_t(latest->id) <= s_.request_mark_)
            latest = nullptr;
        std::string expected = "expected the latest request " + in_quotes(c.label) + " ";
        if (c.kind == Kind::Shown)
            expected += "to be shown by " + std::string(network_word(c.networks[0]));
        else if (c.kind == Kind::None)
            expected += "to show nothing";
        else
            expected += "to ask " + network_list(c.networks);
        if (!latest)
            return fail(expected + "; there is no request of that label since the last mark" + labels_since_mark());
        bool ok = false;
        // A request still under way meets neither Shown nor None, as its end is not known. For the
        // remaining kind the networks asked so far are compared, finished or not. Shown reads
        // networks[0], so the command has to carry at least one network.
        if (c.kind == Kind::Shown)
            ok = latest->finished && latest->shown_by == c.networks[0];
        else if (c.kind == Kind::None)
            ok = latest->finished && !latest->shown_by;
        else
            ok = asked(*latest) == c.networks;
        if (!ok)
            return fail(expected + "; found " + describe_request(*latest));
        return met();
    }

private:
    // The networks a request's steps asked, in order; a network asked again straight after counts once.
    static std::vector<AdNetwork> asked(const AdRequest& request)
    {
        std::vector<AdNetwork> networks;
        // Only neighbours are merged: steps that ask A, A, B, A give A, B, A, so a return to an
        // earlier network stays visible.
        for (const auto& step : request.steps)
            if (networks.empty() || networks.back() != step.network)
                networks.push_back(step.network);
        return networks;
    }

    static std::string network_list(const std::vector<AdNetwork>& networks)
    {
        std::string out;
        for (auto n : networks)
            out += (out.empty() ? "" : ", ") + std::string(network_word(n));
        return out.empty() ? "no network" : out;
    }

    // Lists the steps with their questions and answers, then one of three endings: still under
    // way, shown by a network, or nothing shown with the reason if there is one.
    static std::string describe_request(const AdRequest& r)
    {
        std::string out = "request " + std::to_string(r.id) + " (" + std::string(system_word(r.system)) + ")";
        std::string steps;
        for (const auto& step : r.steps)
            steps += (steps.empty() ? "" : ", ") + std::string(network_word(step.network)) + " " + step.question + " "
                + step.answer + " -> " + step.action;
        out += steps.empty() ? " asked nobody" : ": " + steps;
        if (!r.finished)
            return out + "; still under way";
        if (r.shown_by)
            return out + "; shown by " + std::string(network_word(*r.shown_by));
        return out + "; nothing shown" + (r.why_none.empty() ? "" : " (" + r.why_none + ")");
    }

    std::string labels_since_mark()
    {
        const auto& requests = sim_.trace().requests();
        std::vector<std::string> labels;
        // The mark is used as an index here. Taking the larger of it and first_index skips
        // requests the trace no longer holds. A label made several times is listed once, where it
        // first occurs.
        for (auto i = std::max<std::uint64_t>(s_.request_mark_, requests.first_index()); i < requests.end_index(); ++i)
            if (std::find(labels.begin(), labels.end(), requests.at(i).label) == labels.end())
                labels.push_back(requests.at(i).label);
        if (labels.empty())
            return "; no request at all";
        std::string out;
        for (const auto& l : labels)
            out += (out.empty() ? "" : ", ") + l;
        return "; requests made: " + out;
    }

    static Step done() { return Step { Step::Kind::Done, "done" }; }
    static Step met() { return Step { Step::Kind::Done, "met" }; }
    static Step fail(std::string text) { return Step { Step::Kind::Failed, std::move(text) }; }
    // Called after a command has changed stored values by itself, so that the invariants do not
    // hold that change against the game. It does nothing while no invariants are being checked.
    void rebase()
    {
        if (s_.invariants_)
            s_.invariants_->rebase(sim_);
    }
    // For what leaves the rest of the scenario without a footing, such as an unreadable file or a
    // frame that returns an error. run does not add a stopped step to failed_.
    static Step stop(std::string text) { return Step { Step::Kind::Stopped, std::move(text) }; }

    // The clock as the log prints it: unscaled seconds since the first app start, to the millisecond.
    Step at_time()
    {
        // snprintf cuts the number short if it does not fit, so it cannot write past the buffer. A
        // time of 1.25 prints as 1.250.
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", engine().unscaled_time());
        return Step { Step::Kind::Done, "at frame " + std::to_string(engine().frame_count()) + ", " + seconds + " s" };
    }

    Step no_object(const std::string& doing, const std::string& path)
    {
        return fail(doing + ": no object at " + path + "; " + missing_object_hint(engine(), path));
    }

    Step number(const char* what, double actual, double want)
    {
        if (!numbers_match(actual, want))
            return fail(std::string("expected ") + what + " " + format_number(want) + "; found " + format_number(actual));
        return met();
    }

    Engine& engine() { return sim_.engine(); }
    const Registry& registry() { return sim_.engine().registry(); }
    // The command's own folder comes first, then the one given to the session. With a base of
    // levels, ../a.txt becomes a.txt. An absolute name replaces the base, as path's / operator
    // defines. The path is tidied as text alone, without looking at the disk.
    fs::path relative(const std::string& name) const { return ((base_.empty() ? s_.base_ : base_) / name).lexically_normal(); }
    const RecentWindow<LogLine>& lines() { return sim_.log().lines(); }
    // The first line written since the last mark that the log still holds.
    std::uint64_t since_mark() { return std::max<std::uint64_t>(s_.mark_, lines().first_index()); }

    // Counts lines whose whole text is equal; a line that merely contains the text does not count.
    // With errors_only the level has to be Error as well.
    std::size_t count_lines(const std::string& text, bool errors_only = false)
    {
        std::size_t n = 0;
        for (auto i = since_mark(); i < lines().end_index(); ++i)
            if (lines().at(i).text == text && (!errors_only || lines().at(i).level == LogLevel::Error))
                ++n;
        return n;
    }

    // Points at a line that differs only a little, the usual reason a log expectation fails.
    std::string near_miss(const std::string& text)
    {
        // Fewer than four characters would match too many lines to be a useful hint. Otherwise up
        // to 12 leading characters are compared: a missing "Loaded level 3" is looked up as
        // "Loaded level" and finds "Loaded level 4".
        if (text.size() < 4)
            return {};
        auto head = text.substr(0, std::min<std::size_t>(text.size(), 12));
        // Runs from the newest line back to the mark. The test comes before the decrement: with an
        // end of 8 and a start of 5 it visits 7, 6 and 5, and with both equal it visits none.
        for (auto i = lines().end_index(); i-- > since_mark();)
            if (lines().at(i).text.rfind(head, 0) == 0)
                return "; a similar line was written: " + in_quotes(lines().at(i).text);
        return {};
    }

    std::string opened_list()
    {
        std::string s;
        for (const auto& u : sim_.opener().opened)
            s += (s.empty() ? "" : ", ") + in_quotes(u);
        return s.empty() ? "none" : s;
    }

    // As a nested class the Visitor can reach the session's private marks and invariants, which is
    // where state that must last beyond one command is kept.
    ScenarioSession& s_;
    Simulation& sim_;
    // A reference into the command being run, so a Visitor must not outlive that command. run
    // makes a new one for each call.
    const fs::path& base_;
};

// sim_ takes its pointer from owned_, so owned_ has to be declared before sim_ in the class:
// members are initialised in the order of declaration, not of this list.
ScenarioSession::ScenarioSession(SimulationOptions options)
    : owned_(std::make_unique<Simulation>(std::move(options)))
    , sim_(owned_.get())
{
}

// owned_ stays empty. The caller's Simulation has to outlive the session, because the destructor
// may still call it.
ScenarioSession::ScenarioSession(Simulation& borrowed) : sim_(&borrowed) { }

// The frame observer holds a bare pointer to the invariants, which are destroyed with the session.
// A borrowed Simulation lives on and would call through that pointer on its next frame. An
// observer is cleared only if the session had set one.
ScenarioSession::~ScenarioSession()
{
    if (invariants_)
        sim_->set_frame_observer({});
}

// May be called more than once: later calls leave the first Invariants in place, along with what
// it has already seen.
void ScenarioSession::check_invariants()
{
    if (invariants_)
        return;
    invariants_ = std::make_unique<Invariants>();
    auto* invariants = invariants_.get();
    auto* sim = sim_;
    // Captures the two pointers, not the session itself. The check after it covers the state as it
    // stands now, before the first frame.
    sim_->set_frame_observer([invariants, sim] { invariants->check(*sim); });
    invariants_->check(*sim_);
}

// Tests a command's names without running it. Kinds of command with no branch here pass, an
// include among them: its file is read and its commands are checked when it runs.
Result<void> ScenarioSession::check(const ScenarioCommand& command)
{
    const Registry& registry = sim_->engine().registry();
    auto type_named = [&](const std::string& type) -> Result<const TypeInfo*> {
        if (auto* info = registry.find(type))
            return info;
        return Error { "unknown component type " + in_quotes(type) };
    };
    if (auto* call = std::get_if<sc::Call>(&command.command)) {
        auto type = type_named(call->target.type);
        if (!type)
            return Error { type.error() };
        const auto* op = (*type)->operation(call->target.member);
        if (!op)
            return Error { call->target.type + " has no public operation " + in_quotes(call->target.member) };
        // Converted just to learn whether it can be; the result is dropped, and the call converts
        // the word again when it runs.
        auto argument = call->argument ? op->argument_from_word(*call->argument) : op->convert_argument(Json());
        if (!argument)
            return Error { call->target.type + "." + argument.error() };
    } else if (auto* field = std::get_if<sc::ExpectField>(&command.command)) {
        auto type = type_named(field->field.type);
        if (!type)
            return Error { type.error() };
        if (!(*type)->field(field->field.member))
            return Error { field->field.type + " has no field " + in_quotes(field->field.member) };
    } else if (auto* field = std::get_if<sc::ExpectStatic>(&command.command)) {
        auto type = type_named(field->type);
        if (!type)
            return Error { type.error() };
        if (!(*type)->static_field(field->field))
            return Error { field->type + " has no class-wide field " + in_quotes(field->field) };
    }
    return {};
}

// Runs one command that check has accepted. An include comes back in here for each of its
// commands, so this can be nested.
Step ScenarioSession::run(const ScenarioCommand& command)
{
    std::string text;
    for (const auto& word : command.words)
        text += (text.empty() ? "" : " ") + word;
    // Recorded before the command runs, so that the trace entries it causes come after it. The
    // text is the parsed words joined by single spaces, not the line as it was typed.
    sim_->record_run("command", { { "line", std::to_string(command.line) }, { "text", text } });
    Visitor visitor(*this, command.base);
    auto step = std::visit(visitor, command.command);
    // A violation is reported once, by the command during which it happened.
    if (invariants_ && !invariant_reported_ && step.kind == Step::Kind::Done)
        if (const auto& v = invariants_->violation()) {
            // Only a step that came out as done is replaced. One that failed for a reason of its
            // own keeps its message and the flag stays unset, so the next done step reports the
            // violation.
            invariant_reported_ = true;
            step = Step { Step::Kind::Failed, "invariant " + in_quotes(v->name) + " failed: " + v->evidence };
        }
    if (step.kind == Step::Kind::Failed && !step.counted)
        ++failed_;
    return step;
}

// Runs one typed line and answers with text. A failed step comes back as an Error, though run has
// counted it in failed_ like one from a file.
Result<std::string> ScenarioSession::execute(std::string_view line)
{
    auto parsed = parse_scenario_line(line);
    if (!parsed)
        return Error { parsed.error() };
    // The result holds an optional: a line can parse without error and still contain no command.
    // That is a success, not an error.
    if (!*parsed)
        return std::string("nothing to run");
    const ScenarioCommand& command = **parsed;
    PITSTOP_TRY(check(command));
    auto step = run(command);
    // Output gathered before the failure goes in front of the message, because the Error is all
    // the caller receives.
    if (step.kind != Step::Kind::Done)
        return Error { step.output + step.text };
    std::string what = command.words[0];
    // Expectations share their first word, so the second is added to tell them apart: a met one
    // answers "expect log: met", where a wait answers "wait: at frame 60, 1.000 s".
    if (command.words.size() > 1 && command.words[0] == "expect")
        what += " " + command.words[1];
    return step.output + what + ": " + step.text;
}

}
