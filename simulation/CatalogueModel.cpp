/*
 * Follows the traced run and calls fail when the catalogue departs from its rules. Trace events
 * keep the expected state: the descriptor as last read, the latest icon download, a pending
 * refresh and a pending press. Each frame then settles the press and compares what the component
 * shows with that state. A change in the shown choice is taken as a fill, and it also sets the app
 * that later presses are judged against. After a rebase or an app start that app is unknown, and
 * presses are not judged until a fill or a scene load settles it.
 */
#include <pitstop/simulation/CatalogueModel.h>

#include <pitstop/base/HexDigit.h>
#include <pitstop/base/pictures/PictureDecoder.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/simulation/Simulation.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pitstop {

namespace {

using json = nlohmann::json;

std::string icon_file(std::size_t index) { return "SelfCrossPromo_" + std::to_string(index) + ".png"; }

// The index of an icon file's name ("SelfCrossPromo_12.png" -> 12); nullopt for any other file.
std::optional<std::size_t> icon_index(std::string_view file)
{
    constexpr std::string_view head = "SelfCrossPromo_", tail = ".png";
    // The size test leaves at least one character between head and tail, so front() below has
    // something to read.
    if (!file.starts_with(head) || !file.ends_with(tail) || file.size() <= head.size() + tail.size())
        return std::nullopt;
    auto digits = file.substr(head.size(), file.size() - head.size() - tail.size());
    // Only names that icon_file could produce count, so "SelfCrossPromo_01.png" is not taken for
    // index 1.
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt;
    auto n = decimal_whole(digits);
    // The sign is tested apart from the value because "-0" reads as 0 and would pass as an index.
    if (!n || *n < 0 || digits.front() == '-')
        return std::nullopt;
    return std::size_t(*n);
}

// A query value with its %XX escapes undone; one that does not decode is kept as it is.
std::string percent_decoded(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // An escape needs two characters after the '%', so one cut short at the end of the text is
        // copied unchanged. For "a%2Eb" the digits 2 and 14 give 46, a full stop, and the result
        // is "a.b".
        const int high = at + 2 < text.size() ? hex_digit(text[at + 1]) : -1;
        const int low = at + 2 < text.size() ? hex_digit(text[at + 2]) : -1;
        if (text[at] == '%' && high >= 0 && low >= 0) {
            out.push_back(char(high * 16 + low));
            at += 2;
        } else {
            out.push_back(text[at]);
        }
    }
    return out;
}

std::optional<std::string> text_of(const std::optional<json>& value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::string listing_text(const CatalogueListing& listing)
{
    return "version " + std::to_string(listing.version) + " with " + std::to_string(listing.apps.size()) + " apps";
}

}

void CatalogueModel::find_handler(const Engine& engine)
{
    // Looked up when scenes change, not every frame: a walk over every placed object is the costliest read.
    placed_ = Ref<Component>();
    // The first component of that type still in place wins; later ones are passed over because
    // placed_ is already set.
    engine.visit_placed([&](GameObject& o) {
        for (auto& c : o.components())
            if (!placed_ && !c->removed() && c->type_name() == "SelfCrossPromotionHandler")
                placed_ = Ref<Component>(c.get());
    });
}

// Reads the choice from the live component's fields. It gives nullopt when the component is gone,
// lacks a field or holds a value of another kind, so callers have to treat "not readable" apart
// from "not filled", which is Choice {}.
std::optional<CatalogueModel::Choice> CatalogueModel::shown_choice() const
{
    auto* c = placed_.get();
    if (!c)
        return std::nullopt;
    const auto* index_field = c->type().field("randomNumberofApps");
    const auto* id_field = c->type().field("id");
    if (!index_field || !id_field)
        return std::nullopt;
    auto index = index_field->get(*c);
    auto id = id_field->get(*c);
    if (!index.is_number_integer() || !id.is_string())
        return std::nullopt;
    return Choice { index.get<std::int64_t>(), id.get<std::string>() };
}

// Drops all pending expectations and reads the descriptor afresh from the file. Only a scene load
// also settles what is bound and shown; the other callers reset bound_ themselves afterwards.
void CatalogueModel::start_over(Simulation& sim, bool scene_loaded)
{
    auto& files = sim.files();
    file_there_ = files.exists(catalogue_descriptor_file);
    auto text = file_there_ ? files.read_text(catalogue_descriptor_file) : std::nullopt;
    listing_ = text ? read_catalogue_listing(*text) : std::nullopt;
    // A missing or refused file is known as well: listing_ is then empty for a reason, unlike
    // after a failed write.
    listing_known_ = true;
    downloaded_.reset();
    refresh_.reset();
    press_.reset();
    find_handler(sim.engine());
    if (scene_loaded) {
        // A fresh component: nothing bound yet, and its first state until it fills.
        bound_ = std::optional<std::string>();
        choice_ = Choice {};
        handler_.look(sim.engine());
    }
}

// Takes the present state as given: the choice already on show is stored, so the next frame does
// not judge it as a new fill, and bound_ stays unknown because the fill behind it was not seen.
void CatalogueModel::on_rebase(Simulation& sim)
{
    start_over(sim, false);
    bound_.reset();
    choice_ = shown_choice();
    handler_.look(sim.engine());
}

void CatalogueModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run) {
        // The "open url" events that follow a press belong to it, and any other run event ends it.
        // It is judged before that event is handled, since a scene load or app start would drop it
        // and change what is bound.
        if (press_ && e.name != "open url")
            judge_press();
        if (e.name == "app start" || e.name == "restart") {
            start_over(sim, false);
            bound_.reset();
        } else if (e.name == "scene load") {
            scene_loaded_ = e.at.real_time;
            start_over(sim, true);
        } else if (e.name == "open url" && press_) {
            press_->opened.push_back(trace_arg(e, "url"));
        } else if (e.name == "press") {
            const auto object = trace_arg(e, "object");
            auto play = text_of(handler_.get("PlayBtn")), ok = text_of(handler_.get("OkBtn"));
            // A press of any other object is not recorded, so the addresses it opens are not
            // judged.
            if ((play && *play == object) || (ok && *ok == object)) {
                // A "call" argument marks a press that runs bindings of the scene as well;
                // judge_press then allows other store pages beside the expected one.
                const bool bindings = std::any_of(e.args.begin(), e.args.end(), [](const auto& a) { return a.first == "call"; });
                press_ = Press { object, bindings, {} };
            }
        }
        return;
    }
    if (e.kind != TraceKind::Download)
        return;
    if (e.name == "http") {
        icon_downloaded(e);
    } else if (e.name == "cache write") {
        const auto file = trace_arg(e, "file");
        if (file == catalogue_descriptor_file)
            descriptor_written(sim, e);
        else if (auto index = icon_index(file))
            icon_written(e, *index);
    }
}

void CatalogueModel::descriptor_written(Simulation& sim, const TraceEvent& e)
{
    auto before = std::move(listing_);
    // Has to be worked out before file_there_ and listing_known_ are overwritten below. After a
    // failed write it is false, so the next successful write is treated like a first one.
    const bool was_there = file_there_ && listing_known_;
    downloaded_.reset();
    refresh_.reset();
    if (trace_arg(e, "written") != "true") {
        // The game goes on with a descriptor the file does not hold: its icons are not judged until the next
        // start reads the file again.
        listing_known_ = false;
        listing_.reset();
        return;
    }
    auto text = sim.files().read_text(catalogue_descriptor_file);
    listing_ = text ? read_catalogue_listing(*text) : std::nullopt;
    file_there_ = true;
    listing_known_ = true;
    if (!was_there || !listing_)
        return; // the first descriptor on this device: existing icons stay
    // An old descriptor that the rules refused gives no old length to compare, so the surplus
    // check is left out but the refresh is still expected.
    if (before) {
        // Going from 5 apps to 3, this looks for files 3 and 4, which have to be gone by the time
        // the write is seen.
        for (std::size_t i = listing_->apps.size(); i < before->apps.size(); ++i)
            if (sim.files().exists(icon_file(i)))
                return fail(icon_file(i) + " is still cached after " + listing_text(*listing_) + " replaced "
                    + listing_text(*before) + "; the rules delete the icons past the new list");
    }
    // An empty list has no icons to download again, so no refresh is awaited.
    if (!listing_->apps.empty())
        refresh_ = Refresh { 0, listing_->apps.size(), listing_->version };
}

void CatalogueModel::icon_downloaded(const TraceEvent& e)
{
    if (!listing_known_ || !listing_)
        return;
    const auto url = trace_arg(e, "url");
    const auto& apps = listing_->apps;
    // The trace holds other downloads too; only addresses the descriptor lists are taken as icons.
    if (std::none_of(apps.begin(), apps.end(), [&](const CatalogueApp& a) { return a.icon_url == url; }))
        return;
    // A download asked before the scene was left belonged to a component that is gone.
    const double asked = e.at.real_time - parse_finite(trace_arg(e, "duration")).value_or(0);
    if (scene_loaded_ >= asked - 1e-6)
        return;
    if (refresh_) {
        const auto& due = apps[refresh_->next].icon_url;
        if (url != due)
            return fail("after version " + std::to_string(refresh_->version) + " replaced the cached descriptor, icon "
                + std::to_string(refresh_->next) + " (" + json_text(due) + ") is due to be downloaded again; the catalogue asked "
                + json_text(url));
        if (refresh_->next < refresh_->count)
            ++refresh_->next;
    }
    // Only the latest download is kept, and a failed one clears it, so an icon write after a
    // failure is reported as having no download before it.
    if (trace_arg(e, "error").empty())
        downloaded_ = Download { url, trace_arg(e, "digest") };
    else
        downloaded_.reset();
}

void CatalogueModel::icon_written(const TraceEvent& e, std::size_t index)
{
    if (!listing_known_ || !listing_)
        return;
    const auto& apps = listing_->apps;
    const std::string file = icon_file(index);
    if (!downloaded_)
        return fail(file + " was written with no icon download before it");
    // A download is used up by one write: a second file written from it fails for want of a
    // download.
    auto download = std::move(*downloaded_);
    downloaded_.reset();
    // The index test comes first because a file past the end of the list has no entry to compare;
    // the message then says "no app".
    if (index >= apps.size() || apps[index].icon_url != download.url)
        return fail(file + " was written from the download of " + json_text(download.url) + "; the cached descriptor lists "
            + (index < apps.size() ? json_text(apps[index].icon_url) : std::string("no app")) + " at index "
            + std::to_string(index));
    if (trace_arg(e, "digest") != download.digest)
        return fail(file + " was written with bytes of digest " + trace_arg(e, "digest") + "; the download of "
            + json_text(download.url) + " gave " + download.digest);
}

// The press comes first because judge_fill replaces bound_; the other way round, a press made
// before a fill would be judged against the app chosen after it.
void CatalogueModel::on_frame(Simulation& sim)
{
    if (press_)
        judge_press();
    judge_fill(sim);
}

void CatalogueModel::judge_fill(Simulation& sim)
{
    // A fill is seen as a change of the choice; the file it filled from is the cached one, since a download
    // is written before the fill that follows it.
    auto shown = shown_choice();
    // A fill that draws the same app again leaves both fields alike and is not seen here.
    const bool changed = shown && shown != choice_;
    choice_ = shown;
    // Index 0 with no id is also how an unfilled component looks, so it is never counted as a
    // fill.
    if (!changed || *shown == Choice {})
        return;
    // Index -1 stands for "no app found": bound_ is then known but empty, and a press is expected
    // to open no page.
    bound_ = shown->index == -1 ? std::optional<std::string>() : std::optional<std::string>(shown->id);
    if (refresh_) {
        // The refresh ends with the first fill, complete or not, so a shortfall is reported once.
        // With 2 of 5 icons downloaded, next is 2 and the check fails.
        auto refresh = *refresh_;
        refresh_.reset();
        if (refresh.next < refresh.count)
            return fail("the catalogue filled after downloading " + std::to_string(refresh.next) + " of the "
                + std::to_string(refresh.count) + " icons of version " + std::to_string(refresh.version)
                + ", which replaced the cached descriptor; the rules download every icon again first");
    }
    if (!listing_known_ || !listing_)
        return; // no fill comes from a file the rules refuse, and a file deleted since is not judged
    const auto count = std::int64_t(listing_->apps.size());
    const std::string shows = "the catalogue shows app " + std::to_string(shown->index) + " (" + json_text(shown->id)
        + ") of the cached " + catalogue_descriptor_file + "'s " + std::to_string(count);
    if (count == 0) {
        if (shown->index != -1 || !shown->id.empty())
            fail(shows + "; with no app listed the rules choose none");
        return;
    }
    // Which app is drawn is the game's random source's; that the draw names a listed app and its id is not.
    if (shown->index < 0 || shown->index >= count)
        return fail(shows + "; the rules draw one from 0 to " + std::to_string(count - 1));
    const auto& listed = listing_->apps[std::size_t(shown->index)].id;
    if (listed != shown->id)
        return fail(shows + "; the rules' app " + std::to_string(shown->index) + " is " + json_text(listed));
    judge_picture(sim, *shown);
}

// Expects a choice judge_fill has already matched with the listing, so the index is in range and
// its cast to an unsigned size cannot wrap.
void CatalogueModel::judge_picture(Simulation& sim, const Choice& shown)
{
    auto& engine = sim.engine();
    auto path = text_of(scene_setting(engine, "SelfCrossPromotionHandler", "PromoImage"));
    auto* object = path ? engine.find(*path) : nullptr;
    auto* image = object ? object->get_component<Image>() : nullptr;
    if (!image)
        return;
    const std::string which = "after a fill that chose app " + std::to_string(shown.index) + " (" + json_text(shown.id) + ")";
    const bool own = shown.id == engine.app_id();
    // The picture has to be enabled exactly when the app is not this one, so equal values are the
    // failure.
    if (image->enabled() == own)
        return fail(std::string("the catalogue's picture is ") + (own ? "enabled " : "disabled ") + which + "; the rules "
            + (own ? "never show this app's own icon" : "show the chosen app's icon"));
    if (own)
        return;
    const std::string file = icon_file(std::size_t(shown.index));
    auto bytes = sim.files().exists(file) ? sim.files().read_text(file) : std::nullopt;
    auto picture = bytes ? decode_picture({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() })
                         : std::nullopt;
    const auto& sprite = image->sprite;
    // Without a decodable file the picture has to be empty; a sprite still there would be left
    // from something else.
    if (!picture) {
        if (sprite)
            fail("the catalogue's picture shows a " + std::to_string(sprite->width) + "x" + std::to_string(sprite->height)
                + " picture " + which + "; " + file + (bytes ? " is no picture" : " is missing") + ", so the rules show none");
        return;
    }
    // Width and height are compared as well as the pixels, since a 2x8 and a 4x4 picture can hold
    // the same bytes. The null test has to stay first, as the others read through sprite.
    if (!sprite || sprite->width != picture->width || sprite->height != picture->height || sprite->rgba != picture->rgba)
        fail("the catalogue's picture " + (sprite ? "is not the picture of " + file : "shows nothing") + " " + which
            + "; the rules show " + file + ", a " + std::to_string(picture->width) + "x" + std::to_string(picture->height)
            + " picture");
}

// Needs press_ to be set, and clears it so that each press is judged once. Nothing is judged while
// the bound app or the store host is unknown.
void CatalogueModel::judge_press()
{
    auto press = std::move(*press_);
    press_.reset();
    auto host = text_of(handler_.get("storeWebHost"));
    if (!bound_ || !host)
        return;
    const std::string prefix = *host + "/store/apps/details?id=";
    std::vector<std::string> pages;
    // Addresses outside the store's app pages are left out and never count for or against the
    // press.
    for (const auto& url : press.opened)
        if (url.starts_with(prefix))
            pages.push_back(percent_decoded(std::string_view(url).substr(prefix.size())));
    std::string opened;
    for (const auto& page : pages)
        opened += (opened.empty() ? "" : ", ") + json_text(page);
    const std::string pressed = "a press of " + press.object + " opened the store page" + (pages.size() == 1 ? " of " : "s of ")
        + (pages.empty() ? std::string("no app") : opened);
    const auto& expected = *bound_;
    if (!expected) {
        // A fill that drew app 0 with no id looks like a component that has not filled.
        const bool unseen_fill = choice_ == Choice {} && listing_ && !listing_->apps.empty() && listing_->apps[0].id.empty();
        // With nothing bound, an opened page is a failure only if neither the scene's own bindings
        // nor a fill that could not be seen might explain it.
        if (!pages.empty() && !press.scene_bindings && !unseen_fill)
            fail(pressed + "; before a fill that found an app the buttons open none");
        return;
    }
    // Exactly one page is required, so opening the right page twice fails unless the press had
    // scene bindings.
    if (pages.size() == 1 && pages[0] == *expected)
        return;
    if (press.scene_bindings && std::find(pages.begin(), pages.end(), *expected) != pages.end())
        return;
    fail(pressed + "; the last fill chose " + json_text(*expected) + ", whose page the rules open once");
}

}
