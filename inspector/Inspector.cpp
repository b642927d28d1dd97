/*
 * Answers API requests from the running Simulation, and passes commands and clock changes on to
 * it. A posted command is parsed, held to the game folder, run through the session and, once done,
 * recorded; play_line joins the same path at run(). After commands and frames alike, the trace is
 * searched for newly ended requests, whose outcomes enter the recording as expectations. Recorded
 * lines keep absolute file names, which are made relative to the save folder only when the text is
 * read out. No lock guards this state, so calls must stay on the main thread.
 */
#include <pitstop/inspector/Inspector.h>

#include <pitstop/base/JsonText.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/base/pictures/PictureEncoder.h>
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/inspector/CommandFiles.h>
#include <pitstop/inspector/NetworksView.h>
#include <pitstop/inspector/StoreViews.h>
#include <pitstop/inspector/TimelineView.h>
#include <pitstop/inspector/TraceViews.h>
#include <pitstop/inspector/TreeView.h>
#include <pitstop/services/Trace.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace pitstop {

namespace {

using nlohmann::json;

constexpr std::size_t log_page = 5000;
// The largest whole number the page's JavaScript holds exactly.
constexpr std::uint64_t largest_page_number = (std::uint64_t { 1 } << 53) - 1;

ApiResponse json_response(const json& body, int status = 200)
{
    // Invalid UTF-8 in a string becomes U+FFFD in the answer, where dump's default handler would
    // throw.
    return ApiResponse { status, "application/json", body.dump(-1, ' ', false, json::error_handler_t::replace) };
}

ApiResponse error_response(int status, const std::string& text) { return json_response({ { "error", text } }, status); }

// The same words clock() takes, so a `speed` read from the state can be posted back as a `mode`.
std::string mode_word(ClockMode mode)
{
    return mode == ClockMode::Paused ? "pause" : mode == ClockMode::RealTime ? "1x" : "fast";
}

}

Inspector::Inspector(Simulation& sim, InspectorSetup setup)
    : sim_(sim), setup_(std::move(setup)), session_(sim)
{
    // A probe, asked once: if the parser refuses `expect request`, record_outcomes writes no such
    // lines, as a replay could not parse them.
    expect_requests_ = CommandSession::accepts({ "expect", "request", "MainMenu", "none" });
}

const Trace* Inspector::trace() const { return &sim_.trace(); }

Inspector::Step Inspector::run(const ScenarioCommand& command, const std::filesystem::path& base)
{
    // Commands can come with different base folders, so the recorded line holds absolute names
    // until relative_line names them all from one folder.
    auto line = join_scenario_words(with_absolute_files(base, command.words));
    const auto before = sim_.log().lines().end_index();
    auto did = session_.run(command, base);
    if (std::holds_alternative<scenario::Mark>(command.command))
        request_mark_ = sim_.trace().requests().end_index();
    if (std::holds_alternative<scenario::Restart>(command.command))
        marks_.emplace_back(before, "restart");
    else if (auto* phase = std::get_if<scenario::Phase>(&command.command))
        marks_.emplace_back(before, "phase " + phase->name);
    else if (auto* load = std::get_if<scenario::Load>(&command.command))
        marks_.emplace_back(before, "scene " + load->scene);
    // A command that failed (a hidden button, an unmet expectation) would fail the replay too.
    if (done(did))
        recorder_.command(line);
    // Comes after the command's own line is recorded, so the expectation for a request this
    // command ended follows it in the replay.
    record_outcomes();
    recorder_.clock(sim_.engine().unscaled_time());
    return did;
}

Inspector::Step Inspector::play_line(std::string_view line, const std::filesystem::path& base)
{
    auto command = CommandSession::parse(line);
    if (!command)
        return Step { Step::Kind::Stopped, command.error() };
    // A blank or comment line gives a default Step and leaves the recording as it was.
    if (!*command)
        return Step {};
    return run(**command, base);
}

void Inspector::after_frames(long long n)
{
    // The frames are recorded before the outcomes, so an expectation comes after the frames in
    // which its request ended.
    recorder_.ran_frames(n);
    recorder_.clock(sim_.engine().unscaled_time());
    record_outcomes();
}

// Each request that has ended gets its expectation right after the frame it ended in, when it is still the
// latest of its label (what `expect request` looks at). Only what is new since the last look and the
// requests still open then are looked at, so the cost does not grow with the session.
void Inspector::record_outcomes()
{
    const auto* t = trace();
    // An unchanged version means no request has begun or ended since the last look, so most of the
    // cost is avoided on quiet frames.
    if (!t || t->version() == trace_seen_)
        return;
    trace_seen_ = t->version();
    // Returns true when a request needs no further look, which is not the same as having recorded
    // it. If request 7 ends when request 8 of the same label has already begun, 7 is settled
    // without a line, because `expect request` would look at 8. Requests up to the last mark are
    // dropped likewise: with a mark of 5, id 6 is the first that counts.
    auto settle = [&](int id) {
        const auto* r = t->request(id);
        if (!r)
            return true; // gone from the trace's window: nothing left to expect of it
        if (!r->finished)
            return false;
        if (expect_requests_ && std::uint64_t(id) > request_mark_ && t->latest(r->label) == r) {
            // The outcome is added outside the join, because `shown` and the network word are two
            // separate words of the command.
            auto outcome = r->shown_by ? "shown " + std::string(network_word(*r->shown_by)) : std::string("none");
            recorder_.command(join_scenario_words({ "expect", "request", r->label }) + " " + outcome);
        }
        return true;
    };
    // A request left open does not hold back the ones after it.
    std::erase_if(waiting_, settle);
    const auto& requests = t->requests();
    // The trace keeps a window of requests, so reading resumes at whichever is later: where the
    // last look ended or where the window now begins. If 10 was next and the window starts at 12,
    // then 10 and 11 are passed over.
    for (auto i = std::max(requests_read_, requests.first_index()); i < requests.end_index(); ++i)
        if (const int id = requests.at(i).id; !settle(id))
            waiting_.insert(id);
    requests_read_ = requests.end_index();
}

// The closing expectation of one preference, as `expect pref` reads it.
static std::string expect_pref_line(const PrefStore& prefs, const std::string& key)
{
    auto value = prefs.get(key);
    std::string want = "absent";
    if (value) {
        // Text is tried last: std::get would throw if the value held some other type.
        if (auto* i = std::get_if<std::int32_t>(&*value))
            want = std::to_string(*i);
        else if (auto* f = std::get_if<float>(&*value))
            want = format_number(*f);
        else
            want = std::get<std::string>(*value);
    }
    return join_scenario_words({ "expect", "pref", key, want });
}

// A recorded line with its files named from `folder`, where the scenario will be kept, so that the file
// moves with the game folder instead of naming this machine's paths.
static std::string relative_line(const std::string& line, const std::filesystem::path& folder)
{
    // A line that does not split, or names no files, is returned as it was rather than joined
    // again, so its own quoting and spacing stay.
    auto split = split_scenario_words(line);
    if (!split || split->empty())
        return line;
    auto& words = *split;
    auto files = command_file_words(words);
    if (files.empty())
        return line;
    for (auto i : files) {
        const std::filesystem::path file(words[i]);
        if (file.is_absolute()) {
            // Works on the path's text alone, without touching the disk, so `folder` must be
            // absolute and normalized too. From /g, /g/docs/a.json becomes docs/a.json; from
            // /g/scenarios it becomes ../docs/a.json.
            auto relative = file.lexically_normal().lexically_relative(folder);
            // An empty result means no relative path exists, as between two Windows drives; the
            // absolute name is kept then.
            words[i] = relative.empty() ? file.string() : relative.string();
        }
    }
    return join_scenario_words(words);
}

// Whole lines of a recording with their files named from `folder` (comment lines as they are).
static std::string relative_text(std::string_view text, const std::filesystem::path& folder)
{
    std::string out;
    std::size_t start = 0;
    // Each line leaves with a newline, even a last one that had none: "a\nb" gives "a\nb\n". Text
    // that already ends in a newline gains no blank line, as the loop stops at its end.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        auto line = std::string(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        out += (line.starts_with("#") ? line : relative_line(line, folder)) + "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// Read from the preferences at the time of the call and never stored among the recorded lines, so
// a recording can be taken in mid-session and the session can go on.
std::vector<std::string> Inspector::closing_lines() const
{
    std::vector<std::string> closing;
    for (const char* key : { "coins", "Guns", "PurchasedItem" })
        closing.push_back(expect_pref_line(sim_.prefs(), key));
    return closing;
}

std::filesystem::path Inspector::recording_folder(const std::optional<std::filesystem::path>& folder) const
{
    // A relative folder is taken from the process's working directory. Normalizing drops parts
    // such as `..`, which would upset the comparison in relative_line.
    return std::filesystem::absolute(folder.value_or(setup_.game)).lexically_normal();
}

std::string Inspector::recording(const std::optional<std::filesystem::path>& folder) const
{
    return relative_text(recorder_.text(closing_lines()), recording_folder(folder));
}

// The lines recorded since byte `from` of the recorded text (a line's start), named from `folder`; with
// `last`, only the newest that many of them (the answer's `from` says where they begin).
ApiResponse Inspector::recording_since(const std::string& from_text, const std::string* last_text,
    const std::optional<std::filesystem::path>& folder) const
{
    const auto& recorded = recorder_.recorded();
    // The end itself is a valid offset and gives no lines. For the five bytes "a\nbc\n", 0, 2 and
    // 5 are accepted, while 3 is refused because it would cut a command in two.
    auto from = parse_whole<std::uint64_t>(from_text, 0, recorded.size());
    if (from && *from > 0 && recorded[std::size_t(*from) - 1] != '\n')
        from = Error { "not the start of a line" };
    if (!from)
        return error_response(400, "from takes a byte offset into the recording: " + from.error());
    std::size_t start = std::size_t(*from);
    if (last_text) {
        auto last = parse_whole<std::uint64_t>(*last_text, 1, largest_page_number);
        if (!last)
            return error_response(400, "last takes a number of lines: " + last.error());
        start = recorder_.last_lines_from(start, std::size_t(*last));
    }
    const auto where = recording_folder(folder);
    // `from` and `end` are bytes in the recorded text, before its files are renamed. A follower
    // must send `end` back as its next `from` instead of adding up the length of `lines`, which
    // may differ. `tail` is built anew for each answer, so it replaces the previous one.
    return json_response({ { "header", Recorder::header() }, { "from", start }, { "end", recorded.size() },
        { "count", recorder_.count() }, { "lines", relative_text(std::string_view(recorded).substr(start), where) },
        { "tail", relative_text(recorder_.tail(closing_lines()), where) } });
}

json Inspector::state() const
{
    auto& engine = sim_.engine();
    return { { "frame", engine.frame_count() }, { "gameTime", engine.time() }, { "realTime", engine.unscaled_time() },
        { "scene", engine.active_scene_name() }, { "paused", mode_ == ClockMode::Paused }, { "speed", mode_word(mode_) },
        { "startScene", setup_.start_scene }, { "log", sim_.log().lines().end_index() },
        { "trace", trace() ? trace()->version() : 0 }, { "recorded", recorder_.count() } };
}

std::string Inspector::change_message() const { return state().dump(); }

ApiResponse Inspector::command(const std::string& body)
{
    auto parsed = parse_json_text(body);
    if (!parsed)
        return error_response(400, "the body is not JSON: " + parsed.error());
    if (!parsed->is_object() || !parsed->contains("line") || !(*parsed)["line"].is_string())
        return error_response(400, R"(the body must be {"line": "a scenario command"})");
    auto command = CommandSession::parse((*parsed)["line"].get<std::string>());
    if (!command)
        return error_response(400, command.error());
    if (!*command)
        return error_response(400, "the line holds no command");
    // Has to come before run(), where the command takes effect; a refusal here leaves both game
    // and recording untouched.
    if (auto inside = check_inside(setup_.game, **command); !inside)
        return error_response(403, inside.error());
    auto did = run(**command, setup_.game);
    // Status 422 sets a command that was understood but not done apart from the 400 of an
    // unreadable one. `stopped` further tells one that could not run from one that ran and failed.
    if (!done(did))
        return json_response({ { "ok", false }, { "error", did.text },
                                   { "stopped", did.kind == Step::Kind::Stopped }, { "state", state() } },
            422);
    return json_response({ { "ok", true }, { "output", did.text }, { "state", state() } });
}

ApiResponse Inspector::clock(const std::string& body)
{
    auto parsed = parse_json_text(body);
    if (!parsed)
        return error_response(400, "the body is not JSON: " + parsed.error());
    // The object test comes first because indexing an array by name throws. A missing or non-text
    // mode ends as the empty word, which no branch takes, so the answer is 400 and the clock stays
    // as it was.
    auto mode = parsed->is_object() && (*parsed)["mode"].is_string() ? (*parsed)["mode"].get<std::string>() : "";
    if (mode == "pause")
        mode_ = ClockMode::Paused;
    else if (mode == "1x")
        mode_ = ClockMode::RealTime;
    else if (mode == "fast")
        mode_ = ClockMode::Fast;
    else
        return error_response(400, R"(the body must be {"mode": "pause" | "1x" | "fast"})");
    return json_response(state());
}

ApiResponse Inspector::handle(const ApiRequest& request)
{
    const auto& p = request.path;
    if (request.method == "POST") {
        if (p == "/api/command")
            return command(request.body);
        if (p == "/api/clock")
            return clock(request.body);
        if (p == "/api/quit") {
            // Only raises a flag for the main loop to read through quit_requested(), so this
            // answer is still returned.
            quit_ = true;
            return json_response({ { "quit", true } });
        }
        return error_response(404, "no such API call");
    }
    if (p == "/api/state")
        return json_response(state());
    if (p == "/api/tree")
        return json_response(tree_json(sim_.engine()));
    if (p == "/api/networks")
        return json_response(networks_json(sim_.ads(), trace()));
    if (p == "/api/requests") {
        std::uint64_t from = 1;
        if (auto it = request.params.find("from"); it != request.params.end()) {
            // Ids are ints, so the upper bound keeps the cast below from changing the value.
            auto id = parse_whole<std::uint64_t>(it->second, 1, INT_MAX);
            if (!id)
                return error_response(400, "from takes a request id: " + id.error());
            from = *id;
        }
        return json_response(requests_json(trace(), static_cast<int>(from)));
    }
    if (p == "/api/timeline") {
        std::uint64_t since = 0;
        if (auto it = request.params.find("since"); it != request.params.end()) {
            auto number = parse_whole<std::uint64_t>(it->second);
            if (!number)
                return error_response(400, "since: " + number.error());
            since = *number;
        }
        return json_response(timeline_json(trace(), since));
    }
    if (p == "/api/prefs")
        return json_response(prefs_json(sim_.prefs()));
    if (p == "/api/downloads")
        return json_response(downloads_.view(trace(), sim_.files().path()));
    if (p == "/api/log") {
        std::size_t since = 0;
        if (auto it = request.params.find("since"); it != request.params.end()) {
            auto line = parse_whole<std::uint64_t>(it->second, 0, largest_page_number);
            if (!line)
                return error_response(400, "since takes a log line number: " + line.error());
            since = *line;
        }
        auto page = log_json(sim_.log(), since, log_page);
        json marks = json::array();
        // Marks are in line order: the page's new ones are found without a walk over the session's.
        auto first = std::lower_bound(marks_.begin(), marks_.end(), since,
            [](const auto& mark, std::size_t line) { return mark.first < line; });
        for (auto it = first; it != marks_.end(); ++it)
            marks.push_back({ { "line", it->first }, { "text", it->second } });
        page["marks"] = std::move(marks);
        return json_response(page);
    }
    if (p == "/api/recording") {
        // The folder the scenario will be saved in, which its files are named from (default: the game folder).
        std::optional<std::filesystem::path> folder;
        if (auto it = request.params.find("folder"); it != request.params.end() && !it->second.empty())
            folder = it->second;
        // A page that follows the recording asks only for what was recorded since its last look.
        if (auto it = request.params.find("from"); it != request.params.end()) {
            // `last` counts only beside `from`. Without `from` the answer is the whole recording
            // as plain text, closing expectations included.
            auto last = request.params.find("last");
            return recording_since(it->second, last == request.params.end() ? nullptr : &last->second, folder);
        }
        return ApiResponse { 200, "text/plain; charset=utf-8", recording(folder) };
    }
    if (p == "/api/picture") {
        auto it = request.params.find("path");
        // A missing path parameter and a path without a picture end in the same 404.
        auto picture = it == request.params.end() ? nullptr : picture_at(sim_.engine(), it->second);
        if (!picture)
            return error_response(404, "no picture at that path");
        // Encoding happens on each request that gets here; the cache header lets the browser reuse
        // its copy for 86400 seconds, one day.
        auto png = encode_png(*picture);
        // The page names a picture by its identity in the tree, so the same picture is encoded once.
        return ApiResponse { 200, "image/png", std::string(png.begin(), png.end()), "private, max-age=86400" };
    }
    return error_response(404, "no such API call");
}

}
