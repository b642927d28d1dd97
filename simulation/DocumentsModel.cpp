/*
 * Predicts what four downloaded documents leave behind and compares it with what the app holds:
 * the ad configuration in the preferences, the catalogue descriptor in its cached file, the house
 * promotion's install link, and the promotion panel's links. on_event recognises a download by the
 * addresses read at the last scene load and passes it to a served_ method, which works out the
 * expected result and leaves it due. A judge_ method compares it in a later frame, once the app's
 * own task has had its turn. Where the outcome cannot be told, the configuration and the
 * descriptor are learnt from what is held instead of judged.
 */
#include <pitstop/simulation/DocumentsModel.h>
#include <pitstop/simulation/CatalogueListing.h>

#include <pitstop/ads/server/AdIdScheme.h>
#include <pitstop/base/Log.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/base/Utf16Units.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/simulation/LedgerPrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace pitstop {

namespace {

using json = nlohmann::json;

constexpr const char* descriptor_file = catalogue_descriptor_file;

// The stored keys, and the entry member each is written from (the flags as 1 or 0, the identifiers decoded).
enum class Kind { Text, Flag, UnityId, AdUnitId, AppId, Updated };
struct ConfigKey {
    const char* key;
    const char* member;
    Kind kind;
};
// This table, Config and config_ share one index, so the order of rows matters: served_config
// relies on BundleId being row 0. Two keys take their value from a member of another name, and
// doesIdsUpdated has no member because it is written as 1 with every stored entry.
constexpr std::array<ConfigKey, DocumentsModel::config_keys> keys { {
    { "BundleId", "BundleId", Kind::Text },
    { "isStaticAdPeriorityMatters", "isStaticAdPeriorityMatters", Kind::Flag },
    { "StaticAdPeriority", "StaticAdPeriority", Kind::Text },
    { "isBannerAdPeriorityMatters", "isBannerAdPeriorityMatters", Kind::Flag },
    { "VideoAdPeriority", "BannerAdPeriority", Kind::Text },
    { "isRewardedAdPeriorityMatters", "isRewardedAdPeriorityMatters", Kind::Flag },
    { "RewardedAdPeriority", "RewardedAdPeriority", Kind::Text },
    { "UnityAdIds", "UnityAdIds", Kind::UnityId },
    { "AdmobBannerAdIds", "AdmobBannerAdIds", Kind::AdUnitId },
    { "AdmobInsterstitialAdIds", "AdmobInsterstitialAdIds", Kind::AdUnitId },
    { "AdmobRewardedAdIds", "AdmobRewardedAdIds", Kind::AdUnitId },
    { "AdmobAppIds", "AdmobAppId", Kind::AppId },
    { "doesIdsUpdated", nullptr, Kind::Updated },
} };

using Config = std::array<std::optional<PrefValue>, DocumentsModel::config_keys>;

std::string value_text(const std::optional<PrefValue>& value)
{
    if (!value)
        return "nothing";
    if (const auto* text = std::get_if<std::string>(&*value))
        return json_text(*text);
    if (const auto* n = std::get_if<std::int32_t>(&*value))
        return std::to_string(*n);
    // Read without a test, so a stored value must be a text, a 32-bit integer or a float.
    return format_number(double(std::get<float>(*value)));
}

// The characters of a text, each one UTF-16 unit as the encoding counts them; nullopt when the text holds
// one outside the Basic Multilingual Plane (where a position may fall inside a pair) or is not UTF-8.
std::optional<std::vector<std::string_view>> characters(std::string_view s)
{
    // The pieces are views into `s`, which must outlive the list.
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < s.size();) {
        auto c = utf8_character_at(s, at);
        if (!c || c->units != 1)
            return std::nullopt;
        out.push_back(s.substr(at, c->bytes));
        at += c->bytes;
    }
    return out;
}

// The identifier encodings, decoded as the server's encoder undoes them; nullopt when the text is not one.
// `open` is set for a text whose positions the rules leave uncertain.
std::optional<std::string> unity_id(const std::string& s, bool& open)
{
    using namespace ad_id_scheme;
    auto chars = characters(s);
    if (!chars) {
        // `open` is only ever set, never cleared, so one uncertain identifier leaves the whole
        // reading open.
        open = true;
        return std::nullopt;
    }
    if (chars->size() <= std::size_t(kSecondPosition))
        return std::nullopt;
    std::string id { (*chars)[std::size_t(kFirstPosition)] };
    id += (*chars)[std::size_t(kSecondPosition)];
    // A text that ends before kRunStart adds nothing here, and the identifier is then just the two
    // characters above.
    for (std::size_t at = std::size_t(kRunStart); at < chars->size(); at += std::size_t(kRunStep))
        id += (*chars)[at];
    return id;
}

std::optional<std::string> number_id(const std::string& s, char separator, bool& open)
{
    using namespace ad_id_scheme;
    auto chars = characters(s);
    if (!chars) {
        open = true;
        return std::nullopt;
    }
    if (chars->size() <= std::size_t(kPrefixLength))
        return std::nullopt;
    std::string prefix;
    for (std::size_t n = 0; n < std::size_t(kPrefixLength); ++n)
        prefix += (*chars)[n];
    // The prefix is counted in characters but cut by its length in bytes, so a multi-byte
    // character in it does not shift the rest.
    const std::string_view rest = std::string_view(s).substr(prefix.size());
    const auto cut = rest.find(separator);
    if (cut == std::string_view::npos)
        return std::nullopt;
    auto second = rest.substr(cut + 1);
    auto a = decimal_whole(rest.substr(0, cut));
    // A further separator ends the second number and what follows it is ignored; without one, find
    // gives npos and substr takes everything to the end.
    auto b = decimal_whole(second.substr(0, second.find(separator)));
    if (!a || !b)
        return std::nullopt;
    // The division drops any remainder. If it gives 50 and the second number is 20, the result is
    // the prefix, 50, the separator and 30.
    const std::int64_t h = *a / kDivisor;
    std::int64_t low = 0;
    // Subtracting a large negative number can leave the 64-bit range; such a text counts as not
    // decodable, since signed overflow is undefined.
    if (__builtin_sub_overflow(h, *b, &low))
        return std::nullopt;
    return prefix + std::to_string(h) + separator + std::to_string(low);
}

struct ConfigReading {
    std::optional<Config> stored; // the values of the last entry stored, nullopt when none is
    std::string why;
    bool open = false; // an identifier whose reading the rules leave open: what is stored is not judged
};

// The configuration document as the rules read it, for the app `app`.
ConfigReading read_config(std::string_view text, const std::string& app)
{
    // Entries are found by their braces, not by parsing the whole document. The first opening
    // brace is the wrapper's and is not counted; the n-th one after it is paired with the n-th
    // closing brace. In {"a":[{..},{..}]} that makes two entries and leaves the last brace over.
    // An object nested in an entry shifts the pairs: {"x":{}} is cut after its first closing
    // brace, does not parse, and so rejects the document.
    const auto wrapper = text.find('{');
    if (wrapper == std::string_view::npos)
        return { std::nullopt, "the document holds no entries" };
    std::vector<std::size_t> opens, closes;
    for (std::size_t at = wrapper + 1; at < text.size(); ++at)
        if (text[at] == '{')
            opens.push_back(at);
    for (std::size_t at = text.find('}'); at != std::string_view::npos && closes.size() < opens.size();
         at = text.find('}', at + 1))
        closes.push_back(at);
    // With no inner brace at all, as in {}, both lists are empty; the document is accepted and
    // simply has no entry for the app.
    if (closes.size() < opens.size())
        return { std::nullopt, "the document is rejected: an entry has no closing brace" };
    std::vector<json> entries;
    for (std::size_t n = 0; n < opens.size(); ++n) {
        // The search for closing braces starts at the beginning of the text, so one standing
        // before the wrapper is counted too and can come before its partner. The length taken
        // below would wrap around in that case.
        if (closes[n] < opens[n])
            return { std::nullopt, "the document is rejected: entry " + std::to_string(n + 1) + " closes before it opens" };
        // With exceptions turned off, a syntax error comes back as a discarded value.
        auto entry = json::parse(text.substr(opens[n], closes[n] - opens[n] + 1), nullptr, false);
        if (entry.is_discarded() || !entry.is_object())
            return { std::nullopt, "the document is rejected: entry " + std::to_string(n + 1) + " is not a JSON object" };
        // Every entry is checked before one is chosen, so a member of the wrong kind in another
        // app's entry rejects the document as well. A missing or null member passes here and later
        // only keeps its own entry from being stored.
        for (const auto& k : keys) {
            if (!k.member)
                continue;
            auto member = entry.find(k.member);
            if (member == entry.end() || member->is_null())
                continue;
            if (k.kind == Kind::Flag ? !member->is_boolean() : !member->is_string())
                return { std::nullopt, "the document is rejected: entry " + std::to_string(n + 1) + "'s " + k.member
                    + " is " + member->dump(-1, ' ', false, json::error_handler_t::replace) };
        }
        entries.push_back(std::move(entry));
    }
    ConfigReading reading { std::nullopt, "no entry for " + app };
    // The loop does not stop at a match: of several complete entries for the app, the last one
    // wins.
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const auto& entry = entries[n];
        auto bundle = entry.find("BundleId");
        if (bundle == entry.end() || !bundle->is_string() || bundle->get_ref<const std::string&>() != app)
            continue;
        const std::string which = "entry " + std::to_string(n + 1) + " of " + std::to_string(entries.size());
        Config values;
        std::string lacking;
        // Members are taken in table order and the loop ends at the first one lacking, which is
        // the one `why` names.
        for (std::size_t i = 0; i < keys.size() && lacking.empty(); ++i) {
            const auto& k = keys[i];
            if (k.kind == Kind::Updated) {
                values[i] = PrefValue(std::int32_t(1));
                continue;
            }
            auto member = entry.find(k.member);
            if (member == entry.end() || member->is_null()) {
                lacking = std::string(k.member) + " is missing";
                continue;
            }
            if (k.kind == Kind::Flag) {
                values[i] = PrefValue(std::int32_t(member->get<bool>() ? 1 : 0));
                continue;
            }
            const auto& s = member->get_ref<const std::string&>();
            auto decoded = k.kind == Kind::UnityId ? unity_id(s, reading.open)
                : k.kind == Kind::AdUnitId        ? number_id(s, '/', reading.open)
                : k.kind == Kind::AppId           ? number_id(s, '~', reading.open)
                                                  : std::optional<std::string>(s);
            if (!decoded)
                lacking = std::string(k.member) + " does not decode";
            else
                values[i] = PrefValue(std::move(*decoded));
        }
        if (!lacking.empty()) {
            // An incomplete entry does not undo an earlier complete one. If entry 1 is stored and
            // entry 2 lacks a member, both the values and the reason stay those of entry 1.
            if (!reading.stored)
                reading.why = which + " is not stored: " + lacking;
            continue;
        }
        reading.stored = std::move(values);
        reading.why = which + " is stored";
    }
    return reading;
}

// A null result tells an argument left out of the event from one that is present but empty; the
// served_ methods need this for "body".
const std::string* find_arg(const TraceEvent& e, std::string_view name)
{
    for (const auto& [key, value] : e.args)
        if (key == name)
            return &value;
    return nullptr;
}

// Whether a download's address is the one a scene setting names ("${server}/docs/adconfig.json").
bool names(const std::optional<json>& setting, std::string_view url)
{
    if (!setting || !setting->is_string())
        return false;
    std::string_view address = setting->get_ref<const std::string&>();
    // The placeholder is nine characters long, so "${server}/docs/adconfig.json" matches any
    // address ending in "/docs/adconfig.json". The size test keeps a bare "${server}" from
    // matching every address.
    if (address.starts_with("${server}"))
        return url.ends_with(address.substr(9)) && address.size() > 9;
    return url == address;
}

std::string served_text(const TraceEvent& e)
{
    return "served at " + format_number(e.at.real_time) + " s (" + trace_arg(e, "bytes") + " bytes, digest "
        + trace_arg(e, "digest") + ")";
}

// No file gives nullopt, which is distinct from an empty file.
std::optional<std::string> cache_file(Simulation& sim)
{
    if (!sim.files().exists(descriptor_file))
        return std::nullopt;
    return sim.files().read_text(descriptor_file);
}

}

// Makes the store's present values the new expectation. Called after a reported difference, it
// keeps the same difference from being reported at every later comparison.
void DocumentsModel::adopt_config(const PrefStore& store)
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        config_[i] = store.get(keys[i].key);
}

// Starts afresh from what the simulation holds now; pending judgements are dropped without being
// made.
void DocumentsModel::on_rebase(Simulation& sim)
{
    adopt_config(sim.prefs());
    refused_seen_ = sim.ledger().refused();
    cached_ = cache_file(sim);
    cached_known_ = true;
    due_.reset();
    config_due_.reset();
    house_due_.reset();
    links_due_.reset();
}

// Answers whether the ledger's count of refused writes has moved since the last call, and uses
// that answer up: a second call straight after says false. A caller that gets true therefore has
// to adopt the store then.
bool DocumentsModel::store_refused(Simulation& sim)
{
    const bool refused = sim.ledger().refused() != refused_seen_;
    refused_seen_ = sim.ledger().refused();
    return refused;
}

void DocumentsModel::compare_config(Simulation& sim, const std::string& after)
{
    const auto& store = sim.prefs();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto held = store.get(keys[i].key);
        if (held != config_[i]) {
            // Only the first differing key is named; adopting the whole store then accepts the
            // other differences of this moment as well.
            fail(std::string(keys[i].key) + " holds " + value_text(held) + " " + after + "; the rules make it "
                + value_text(config_[i]));
            adopt_config(store);
            return;
        }
    }
}

void DocumentsModel::on_event(Simulation& sim, const TraceEvent& e)
{
    // A download is dealt with by the task that awaited it, resumed in a later frame; a restart before that
    // frame drops the task and the download with it.
    const bool restart = e.kind == TraceKind::Run && (e.name == "restart" || e.name == "app start");
    // A download of frame 10 is judged at the first event of frame 12 or later, when its task has
    // had all of frame 11. A restart in frame 11 judges it too; a restart in frame 10 does not, as
    // the task never ran.
    if (config_due_ && (e.at.frame > config_due_->frame + 1 || (restart && e.at.frame > config_due_->frame)))
        judge_config(sim);
    if (due_ && (e.at.frame > due_->frame + 1 || (restart && e.at.frame > due_->frame)))
        judge_descriptor(sim);
    if (house_due_ && (e.at.frame > house_due_->frame + 1 || (restart && e.at.frame > house_due_->frame)))
        judge_house(sim);
    if (links_due_ && (e.at.frame > links_due_->frame + 1 || (restart && e.at.frame > links_due_->frame)))
        judge_links(sim);
    const bool scene = e.kind == TraceKind::Run && e.name == "scene load";
    // Still due here means the restart came in the download's own frame. served_config has already
    // put the expected values into config_, so they have to be replaced by what the store really
    // holds.
    if (restart && config_due_) {
        config_due_.reset();
        adopt_config(sim.prefs());
    }
    // The promotion's task ends with its scene, as it does with the app.
    if (restart || scene) {
        house_due_.reset();
        links_due_.reset();
    }
    // The cached file is read again, because the dropped task may or may not be the last to have
    // touched it. A scene load drops this judgement but leaves a pending configuration one
    // standing.
    if ((restart || scene) && due_) {
        due_.reset();
        cached_ = cache_file(sim);
        cached_known_ = true;
    }
    if (scene) {
        // The served_ methods for the other three documents compare this with the time a download
        // was asked for, to tell whether the component that asked is still there.
        scene_loaded_ = e.at.real_time;
        dispatcher_.look(sim.engine());
        promotion_.look(sim.engine());
        house_.look(sim.engine());
        panel_.look(sim.engine());
        return;
    }
    if (e.kind != TraceKind::Download || e.name != "http")
        return;
    const auto url = trace_arg(e, "url");
    // The first setting that matches takes the download, so an address named by two settings is
    // judged as the earlier one's document.
    if (names(dispatcher_.get("serverUrlForLinks"), url))
        served_config(sim, e);
    else if (names(promotion_.get("configFileUrl"), url))
        served_descriptor(sim, e);
    else if (names(house_.get("serverlink"), url))
        served_house(e, sim.engine().app_id());
    else if (names(panel_.get("ServerUrlForLinks"), url))
        served_links(sim, e);
}

namespace {

constexpr std::array<const char*, 5> link_fields { "Game1UrlWithoutInternet", "Game2UrlWithoutInternet",
    "Game3UrlWithoutInternet", "Game4UrlWithoutInternet", "Game5UrlWithoutInternet" };

// The panel's five links as the component holds them now; nullopt when no panel is placed.
std::optional<std::array<std::string, 5>> panel_links(const Engine& engine)
{
    std::array<std::string, 5> links;
    for (std::size_t n = 0; n < links.size(); ++n) {
        auto link = scene_setting(engine, "JsonParsing", link_fields[n]);
        if (!link || !link->is_string())
            return std::nullopt;
        links[n] = link->get<std::string>();
    }
    return links;
}

}

void DocumentsModel::served_links(Simulation& sim, const TraceEvent& e)
{
    // The event comes when the answer does, so the asking time is found by going back. An answer
    // at 12.0 s that took 0.5 s was asked for at 11.5 s; if a scene loaded at 11.8 s, the
    // component that asked is gone.
    const double asked = e.at.real_time - parse_finite(trace_arg(e, "duration")).value_or(0);
    const auto* body = find_arg(e, "body");
    // Two downloads dealt with in the same frames: which one's links stand is not judged.
    const bool overlapping = links_due_.has_value();
    // The earlier judgement goes as well, so neither of two overlapping answers is judged.
    links_due_.reset();
    // The task has not yet dealt with the answer, so the links it holds now are the ones it could keep.
    auto before = panel_links(sim.engine());
    if (overlapping || scene_loaded_ >= asked - 1e-6 || !before || (!body && trace_arg(e, "error").empty()))
        return; // nobody deals with it, or its body is too large to judge
    // Starts from the links as held now, so every early return below expects them unchanged.
    LinksDue due { e.at.frame, *before, "after the link document " + served_text(e) + ": " };
    if (auto error = trace_arg(e, "error"); !error.empty()) {
        due.why += "the download failed, so every link keeps its value";
        links_due_ = std::move(due);
        return;
    }
    auto doc = json::parse(*body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        due.why += "the document is refused, so every link keeps its value";
        links_due_ = std::move(due);
        return;
    }
    // Collected apart from `due`, so a wrong kind found at the fourth member leaves none of the
    // first three applied.
    std::array<std::string, 4> read;
    for (std::size_t n = 0; n < read.size(); ++n) {
        const std::string member = "Gameurl" + std::to_string(n + 1);
        auto m = doc.find(member);
        // A missing or null member is not a kept link but an empty one: a document with only
        // Gameurl2 empties games 1, 3 and 4.
        if (m == doc.end() || m->is_null())
            continue;
        if (!m->is_string()) {
            due.why += member + " is " + m->dump(-1, ' ', false, json::error_handler_t::replace)
                + ", which refuses the document, so every link keeps its value";
            links_due_ = std::move(due);
            return;
        }
        read[n] = m->get<std::string>();
    }
    // `read` has four elements, so the fifth link keeps the value held before.
    std::copy(read.begin(), read.end(), due.links.begin());
    due.why += "games 1 to 4 take its links and game 5 keeps its own";
    links_due_ = std::move(due);
}

void DocumentsModel::judge_links(Simulation& sim)
{
    auto due = std::move(*links_due_);
    links_due_.reset();
    auto held = panel_links(sim.engine());
    // The panel may have gone since the download, and then there is nothing to compare.
    if (!held)
        return;
    for (std::size_t n = 0; n < held->size(); ++n)
        if ((*held)[n] != due.links[n])
            return fail(std::string("the promoted games' ") + link_fields[n] + " holds " + json_text((*held)[n]) + " "
                + due.why + "; the rules make it " + json_text(due.links[n]));
}

void DocumentsModel::on_frame(Simulation& sim)
{
    // on_event judges only when another event arrives; this covers a download that no event
    // follows. One served in frame 10 is judged from frame 12 on.
    if (links_due_ && sim.trace().now().frame > links_due_->frame + 1)
        judge_links(sim);
}

void DocumentsModel::served_house(const TraceEvent& e, const std::string& app)
{
    const double asked = e.at.real_time - parse_finite(trace_arg(e, "duration")).value_or(0);
    const auto* body = find_arg(e, "body");
    if (scene_loaded_ >= asked - 1e-6 || !trace_arg(e, "error").empty() || !body)
        return; // nobody deals with it, it failed (nothing is chosen), or it is too large to judge
    // The link starts empty and stays so for a refused document, so the install button is then
    // expected to hold no address.
    HouseDue due { e.at.frame, {}, "after the house promotion document " + served_text(e) + ": " };
    auto doc = json::parse(*body, nullptr, false);
    auto text = [&](const char* member) -> std::optional<std::string> {
        auto m = doc.find(member);
        // A missing member reads as an empty text, while nullopt is kept for a member of the wrong
        // kind.
        if (m == doc.end() || m->is_null())
            return std::string();
        if (!m->is_string())
            return std::nullopt;
        return m->get<std::string>();
    };
    if (doc.is_discarded() || !doc.is_object()) {
        due.why += "the document is refused";
    } else {
        auto first = text("FirstGameBundleID");
        auto one = text("Gameurl1");
        auto two = text("Gameurl2");
        // All three members are checked before the choice, so a wrong kind in the link that would
        // not be chosen refuses the document too.
        if (!first || !one || !two) {
            due.why += "a member of the wrong kind refuses the document";
        } else if (*first == app) {
            due.link = *two;
            due.why += "it names this app first, so the second game is promoted";
        } else {
            due.link = *one;
            due.why += "it names another app first, so the first game is promoted";
        }
    }
    house_due_ = std::move(due);
}

void DocumentsModel::judge_house(Simulation& sim)
{
    auto due = std::move(*house_due_);
    house_due_.reset();
    auto link = scene_setting(sim.engine(), "ChartboostManager", "GameURL");
    // Without the component or its text field the judgement is dropped, not failed.
    if (!link || !link->is_string())
        return;
    if (link->get_ref<const std::string&>() != due.link)
        fail("the house promotion's install button opens " + json_text(link->get_ref<const std::string&>()) + " "
            + due.why + "; the rules make it " + json_text(due.link));
}

void DocumentsModel::served_config(Simulation& sim, const TraceEvent& e)
{
    // config_ holds a single expectation, so an earlier download must be compared before this one
    // changes it.
    if (config_due_)
        judge_config(sim);
    const auto* body = find_arg(e, "body");
    if (!body && trace_arg(e, "error").empty()) {
        // The empty reason is a signal: judge_config then adopts the store instead of comparing.
        config_due_ = ConfigDue { e.at.frame, {} }; // a body too large to judge: what is stored is learnt
        return;
    }
    std::string why;
    if (auto error = trace_arg(e, "error"); !error.empty()) {
        // Row 0 is BundleId: a failed download is expected to empty that key and to leave the
        // others as they were.
        config_[0] = PrefValue(std::string());
        why = "the download failed (" + error + ")";
    } else {
        auto reading = read_config(*body, sim.engine().app_id());
        if (reading.open) {
            config_due_ = ConfigDue { e.at.frame, {} };
            return;
        }
        // With no entry to store config_ stays as it is, and the comparison then checks that no
        // key changed.
        if (reading.stored)
            config_ = *reading.stored;
        why = reading.why;
    }
    config_due_ = ConfigDue { e.at.frame, "after the ad configuration " + served_text(e) + ": " + why };
}

void DocumentsModel::judge_config(Simulation& sim)
{
    auto due = std::move(*config_due_);
    config_due_.reset();
    // A write the store refused, or a body too large to judge: what is stored is the new start.
    if (store_refused(sim) || due.after.empty())
        return adopt_config(sim.prefs());
    compare_config(sim, due.after);
}

void DocumentsModel::served_descriptor(Simulation& sim, const TraceEvent& e)
{
    // The download is dealt with a frame later: what is cached now is what its task will find (a scenario
    // may have deleted or written the file meanwhile).
    if (!due_) {
        cached_ = cache_file(sim);
        cached_known_ = true;
    }
    if (due_) {
        // Two components downloading at once: the one that finds the other's file holds no descriptor of
        // its own to compare, and what it does then is open. Both are learnt, not judged.
        cached_known_ = false;
        // What keeps this from being judged is cached_known_ being false; judge_descriptor then
        // only reads the file and makes it the new known state.
        due_ = Judgement { e.at.frame, e.at.real_time, std::nullopt, {} };
        return;
    }
    // The component that asked went with its scene: nobody deals with the answer.
    const double asked = e.at.real_time - parse_finite(trace_arg(e, "duration")).value_or(0);
    if (scene_loaded_ >= asked - 1e-6)
        return;
    const auto* body = find_arg(e, "body");
    // The expected file starts as the one cached now, so a failed, refused or older document needs
    // only a reason.
    Judgement judgement { e.at.frame, e.at.real_time, cached_, {} };
    if (!trace_arg(e, "error").empty()) {
        judgement.why = "the download failed";
    } else if (!body || !cached_known_) {
        cached_known_ = false; // a body too large to judge: the file is learnt again once it is dealt with
        due_ = Judgement { e.at.frame, e.at.real_time, std::nullopt, {} };
        return;
    } else if (auto read = read_catalogue_listing(*body); !read) {
        judgement.why = "the rules refuse the document";
    } else if (!cached_) {
        // The body is expected in the file byte for byte, not just its version.
        judgement.cache = *body;
        judgement.why = "nothing was cached, so version " + std::to_string(read->version) + " is taken";
    } else if (auto in_use = read_catalogue_listing(*cached_); !in_use) {
        cached_known_ = false; // a cached file the rules refuse: whether a download replaces it is open
        due_ = Judgement { e.at.frame, e.at.real_time, std::nullopt, {} };
        return;
    } else if (in_use->version >= read->version) {
        judgement.why = "version " + std::to_string(read->version) + " is not newer than the cached "
            + std::to_string(in_use->version);
    } else {
        judgement.cache = *body;
        judgement.why = "version " + std::to_string(read->version) + " replaces the cached "
            + std::to_string(in_use->version);
    }
    judgement.why = "the catalogue descriptor " + served_text(e) + ": " + judgement.why;
    due_ = std::move(judgement);
}

void DocumentsModel::judge_descriptor(Simulation& sim)
{
    auto judgement = std::move(*due_);
    due_.reset();
    auto held = cache_file(sim);
    // The texts are compared in full although the message gives only sizes, so two different files
    // of equal length read alike in it.
    if (cached_known_ && held != judgement.cache) {
        auto describe = [](const std::optional<std::string>& text) {
            return text ? std::to_string(text->size()) + " bytes" : std::string("no file");
        };
        fail(std::string("the cached ") + descriptor_file + " holds " + describe(held) + " after " + judgement.why
            + "; the rules leave " + describe(judgement.cache));
    }
    // Taken over even after a failure, so the next download is judged from the file that is really
    // there.
    cached_ = std::move(held);
    cached_known_ = true;
}

void DocumentsModel::on_store(Simulation& sim)
{
    if (config_due_) {
        // In the download's own frame its task has not run, so the store still holds the old
        // values while config_ has the new ones. From the next frame on they are compared.
        if (sim.trace().now().frame <= config_due_->frame)
            return;
        return judge_config(sim);
    }
    if (store_refused(sim))
        return adopt_config(sim.prefs());
    // With no download pending, any change to one of these keys is a failure, whoever wrote it.
    compare_config(sim, "(nothing but a configuration download writes it)");
}

}
