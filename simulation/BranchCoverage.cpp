/*
 * Turns trace events, finished requests and log lines into branch names collected in one set, so
 * reaching a branch again changes nothing. Most names come straight from a single record. Callback
 * names need memory: the newest show of each network is followed through its events and judged
 * when that network's next show opens. Records must therefore arrive in the order they happened.
 */
#include <pitstop/simulation/BranchCoverage.h>

#include <pitstop/simulation/RuleModel.h>

#include <pitstop/base/Picture.h>

#include <array>
#include <utility>

namespace pitstop {

namespace {

// The path of a document's address: what follows the host, without a query.
std::string address_path(const std::string& url)
{
    auto scheme = url.find("://");
    // The search starts three characters past the scheme mark, or the slashes of "://" would be
    // taken for the start of the path. An address with nothing after its host gives "/".
    auto start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos)
        return "/";
    auto end = url.find('?', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Log lines that mark a store path the trace does not record, by their start.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> store_lines { {
    { "Buy: the purchase of gun ", "store: purchase refused" },
    { "Buy: gun ", "store: owned gun not sold again" },
    { "WatchVideoSuccess: the reward for tier ", "store: payment refused, kept pending" },
    { "Pending rewards could not be paid", "store: pending payment refused" },
    { "Store: the starting gun could not be saved", "store: starting gun refused" },
    { "Reward for tier ", "store: reward held in memory" },
} };

// Log lines that mark how a served document or picture was read, by their start (and, where given, their end).
struct DocumentLine {
    std::string_view start, end, branch;
};
// The first match wins. Two pairs of meanings need care when adding entries: the "Ad configuration
// entry for " lines share a start and are told apart only by their end.
constexpr std::array<DocumentLine, 10> document_lines { {
    { "Download Succeed", "", "picture: a downloaded picture shown" },
    { "Download failed", "", "picture: a download that is no picture, none shown" },
    { "SelfCrossPromo: Icon file is not a picture ", "", "picture: a cached icon that is no picture, none shown" },
    { "SelfCrossPromo: Missing icon file ", "", "picture: a missing icon, none shown" },
    { "Ad configuration document rejected: ", "", "document /docs/adconfig.json: rejected" },
    { "Ad configuration entry for ", " is missing", "document /docs/adconfig.json: entry lacks a member" },
    { "Ad configuration entry for ", " does not decode", "document /docs/adconfig.json: entry does not decode" },
    { "SelfCrossPromo: Error parsing downloaded descriptor file", "", "document /promo/descriptor.json: rejected" },
    { "SelfCrossPromo: Downloaded version is not new.", "", "document /promo/descriptor.json: not new" },
    { "SelfCrossPromo: First time file load", "", "document /promo/descriptor.json: first taken" },
} };

}

void BranchCoverage::on_event(const TraceEvent& e)
{
    if (e.kind == TraceKind::Reward && e.name == "credited") {
        // With coins 50, tier 0 gives "store: tier 0 paid"; with coins 0, or no readable number,
        // it gives "store: tier 0 counted".
        auto coins = trace_number(e, "coins");
        reached_.insert("store: tier " + trace_arg(e, "tier") + (coins && *coins > 0 ? " paid" : " counted"));
    } else if (e.kind == TraceKind::Reward) {
        // Has to come after the "credited" case, which it would otherwise swallow, losing the
        // tier.
        reached_.insert("store: " + e.name);
    } else if (e.kind == TraceKind::Purchase && e.name == "gun bought") {
        reached_.insert("store: gun " + trace_arg(e, "gun") + " bought");
    } else if (e.kind == TraceKind::Download && e.name == "http") {
        auto status = trace_arg(e, "status");
        const auto path = address_path(trace_arg(e, "url"));
        // A status of 0 and a missing status both mean that no answer came.
        reached_.insert("document " + path + ": " + (status == "0" || status.empty() ? "no answer" : "status " + status));
        // The path has already lost its query, so a picture's address with one still ends in
        // ".png" here.
        if (status == "200" && path.ends_with(".png"))
            on_picture(e);
    } else if (e.kind == TraceKind::Download && e.name == "cache write") {
        reached_.insert("document " + trace_arg(e, "file") + ": cached");
    } else if (e.kind == TraceKind::Sdk && e.network) {
        on_sdk_event(e);
    }
}

// The odd forms a picture's address was answered with, from what the body's header claims (the trace keeps
// a picture's header, not its bytes).
void BranchCoverage::on_picture(const TraceEvent& e)
{
    const auto format = trace_arg(e, "picture");
    if (format.empty()) {
        // An empty body is left out: it is recorded as its status alone, not as a body that is no
        // picture.
        if (trace_arg(e, "bytes") != "0")
            reached_.insert("picture: a 200 answer that is no picture");
        return;
    }
    // Returns early because the checks below name their branches as PNG forms.
    if (format == "jpeg") {
        reached_.insert("picture: a JPEG served under a .png address");
        return;
    }
    // A missing size reads as 0, so it cannot pass for a 1x1 picture. The checks from here on are
    // independent: a 1x1 interlaced palette picture adds three names.
    const auto width = trace_number(e, "width").value_or(0), height = trace_number(e, "height").value_or(0);
    const auto colour = trace_arg(e, "colour");
    if (width == 1 && height == 1)
        reached_.insert("picture: a 1x1 PNG served");
    if (colour == "palette")
        reached_.insert("picture: a palette PNG served");
    if (colour.starts_with("grey"))
        reached_.insert("picture: a greyscale PNG served");
    if (trace_arg(e, "interlaced") == "yes")
        reached_.insert("picture: an interlaced PNG served");
    if (trace_arg(e, "bits") == "16")
        reached_.insert("picture: a 16-bit PNG served");
    if (!PictureLimits {}.allow(std::uint64_t(width), std::uint64_t(height)))
        reached_.insert("picture: a PNG beyond the decoder's limits served");
}

// A show's callbacks are judged from the SDK events of its request: a second close (Unity's is its result),
// an approval after the close. Raised texts (request 0) are the world's own approvals, not a show's.
void BranchCoverage::on_sdk_event(const TraceEvent& e)
{
    const auto network = *e.network;
    const std::string net(network_word(network));
    if (e.name == "mid-walk") {
        // A change that left the readiness as it was adds nothing. This case stands before the
        // request check, so it does not depend on the event's request number.
        if (auto now = trace_arg(e, "now"); now != trace_arg(e, "was"))
            reached_.insert("world mid-walk: " + net + " became " + now + " during a walk");
        return;
    }
    if (e.request <= 0)
        return;
    // The network's enum value is the index, so the size of shows_ must grow with AdNetwork.
    auto& show = shows_[static_cast<std::size_t>(network)];
    // The previous show is judged before its slot is overwritten. A second "opened" of the same
    // request does not enter here, so it keeps the closes counted so far.
    if (e.name == "opened" && e.request != show.request) {
        show_ended(network, show);
        show = { e.request, trace_arg(e, "format") };
        return;
    }
    // Late callbacks of an older request are dropped, since the slot now belongs to a newer show.
    if (e.request != show.request)
        return;
    // Testing for exactly 2 records the quirk once; a third close adds nothing.
    if (e.name == "closed" && ++show.closes == 2) {
        reached_.insert("world callbacks: " + net + (network == AdNetwork::Unity ? " result came twice" : " closed twice"));
        quirks_seen_.insert(net + " " + show.format);
    } else if (e.name == "reward" && network == AdNetwork::AppLovin) {
        // The order is read from the close count: a reward after one or more closes is a quirk,
        // while one before the first close is remembered for show_ended.
        if (show.closes > 0) {
            reached_.insert("world callbacks: applovin approved after the close");
            quirks_seen_.insert(net + " " + show.format);
        } else {
            show.reward_before_close = true;
        }
    }
}

// Called when the network's next show opens, by when every callback of this one has come (or was lost
// to a restart, which leaves it unclosed).
void BranchCoverage::show_ended(AdNetwork network, const Show& show)
{
    // Only shows of a network and format that already had a quirk count. Say an applovin rewarded
    // show closes twice, and the next one is rewarded and then closes once: when a third opens,
    // the second is recorded as usual. The last show of a network is not judged, as nothing opens
    // after it.
    const std::string net(network_word(network));
    if (show.request == 0 || !quirks_seen_.contains(net + " " + show.format))
        return;
    // The reward before the close is asked of AppLovin's rewarded shows alone; for the others a
    // single close is enough.
    const bool approved_in_order
        = network != AdNetwork::AppLovin || show.format != "rewarded" || show.reward_before_close;
    if (show.closes == 1 && approved_in_order)
        reached_.insert("world callbacks: " + net + " as usual after a quirk");
}

void BranchCoverage::on_request(const AdRequest& r)
{
    const std::string head = "ad " + r.label + ": ";
    // Steps without a question still belong to the request but name no branch.
    for (const auto& s : r.steps)
        if (!s.question.empty())
            reached_.insert(head + std::string(network_word(s.network)) + " " + s.question + " " + s.answer + " -> " + s.action);
    if (r.shown_by)
        reached_.insert(head + "shown " + std::string(network_word(*r.shown_by)));
    else
        reached_.insert(head + "none " + r.why_none);
}

void BranchCoverage::on_log(const LogLine& line)
{
    // Document lines are tried before store lines, and the first match ends the search, so a log
    // line adds at most one name.
    for (const auto& d : document_lines)
        if (line.text.starts_with(d.start) && line.text.ends_with(d.end)) {
            reached_.insert(std::string(d.branch));
            return;
        }
    for (const auto& [start, branch] : store_lines)
        if (line.text.starts_with(start)) {
            // The start "Buy: gun " is too broad to name the branch by itself, so the end is
            // checked too. A mismatch moves on to the remaining entries instead of giving up on
            // the line.
            if (start == "Buy: gun " && !line.text.ends_with("is already owned"))
                continue;
            if (start == "Reward for tier " && !line.text.ends_with("kept in memory until the store takes a write"))
                continue;
            reached_.insert(std::string(branch));
            return;
        }
}

}
