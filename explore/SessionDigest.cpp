/*
 * Folds a session into one running hash while it is played. Commands are handed in by the caller;
 * log lines, trace events and departing requests arrive through the two listeners registered here.
 * Each becomes one line of text, so changing a field or its order in that text changes every
 * digest it enters. The simulation must outlive this object, whose destructor unregisters from it.
 */
#include <pitstop/explore/SessionDigest.h>

#include <pitstop/simulation/Simulation.h>

#include <cstdio>

namespace pitstop {

SessionDigest::SessionDigest(Simulation& sim, std::string directory) : sim_(sim), directory_(std::move(directory))
{
    sim_.log().add_listener(*this);
    sim_.trace().add_listener(*this);
}

SessionDigest::~SessionDigest()
{
    sim_.log().remove_listener(*this);
    sim_.trace().remove_listener(*this);
}

// One text of the session and a line's end, the session's folder read as DATA.
void SessionDigest::add(std::uint64_t& h, std::string_view text) const
{
    auto mix = [&](std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
    };
    // An empty folder name would be found at the start for ever, hence the test. With the folder
    // `/tmp/s1`, `open /tmp/s1/a` is hashed as `open DATA/a`.
    while (!directory_.empty()) {
        auto at = text.find(directory_);
        if (at == std::string_view::npos)
            break;
        mix(text.substr(0, at));
        mix("DATA");
        text.remove_prefix(at + directory_.size());
    }
    mix(text);
    // The line end keeps texts apart: `ab` then `c` must not hash like `a` then `bc`.
    mix("\n");
}

void SessionDigest::command(std::string_view line) { add(hash_, line); }

void SessionDigest::line_written(const LogLine& line) { add(hash_, format_log_line(line)); }

void SessionDigest::event_recorded(const TraceEvent& e)
{
    std::string text = "event " + std::to_string(e.at.frame) + " " + std::to_string(static_cast<int>(e.kind)) + " "
        + e.name + " " + (e.network ? std::string(network_word(*e.network)) : "-") + " " + std::to_string(e.request);
    for (const auto& [key, value] : e.args)
        text += " " + key + "=" + value;
    add(hash_, text);
}

void SessionDigest::add_request(std::uint64_t& h, const AdRequest& r) const
{
    std::string text = "request " + std::to_string(r.id) + " " + r.label + " " + std::string(system_word(r.system))
        + " " + std::to_string(r.start.frame);
    for (const auto& word : r.order)
        text += " " + word;
    for (const auto& s : r.steps)
        text += " | " + std::to_string(s.at.frame) + " " + std::string(network_word(s.network)) + " " + s.question + " "
            + s.answer + " " + s.action + " " + s.format + " " + s.world;
    if (r.finished)
        text += " -> " + std::to_string(r.end.frame) + " "
            + (r.shown_by ? std::string(network_word(*r.shown_by)) : "none " + r.why_none);
    add(h, text);
}

void SessionDigest::request_leaving(const AdRequest& request) { add_request(hash_, request); }

std::string SessionDigest::hex() const
{
    // Works on a copy, so a request still held is not counted twice when it later leaves the
    // trace, and reading the digest does not alter it.
    auto h = hash_;
    for (const auto& request : sim_.trace().requests())
        add_request(h, request);
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}
