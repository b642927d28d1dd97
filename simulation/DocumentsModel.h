#pragma once
// What the game keeps of the documents its servers send, as a model: after a download, what is stored is
// what the rules' reading of the served body gives, whatever odd values a well-formed document carries.
//
//   - The ad configuration: the body is cut into entries by its braces and each entry read as a record (a
//     missing or null member leaves its field empty, a member of the wrong kind rejects the whole document);
//     each entry for this app that carries all twelve members and whose identifiers decode is stored, the
//     last one's values standing; a rejected document, or one without such an entry, stores nothing; a
//     failed download clears the stored "BundleId". Nothing else writes these keys.
//   - The catalogue descriptor: a body the rules read (its version a whole 32-bit number, as a number or as
//     text, else 0; its Android list an array of app objects whose members are strings or null) replaces the
//     cached file when no file was cached or its version is higher than the cached one; otherwise the cached
//     file stays as it was.
//   - The house promotion document: the install button's link (`GameURL`) is "Gameurl2" when the document's
//     "FirstGameBundleID" is this app's id, else "Gameurl1" (a missing or null member reads as no text); a
//     document the record reader refuses (not one object, a member of the wrong kind) sets no link.
//   - The promoted games' link document: the panel's links of games 1 to 4 become "Gameurl1" ... "Gameurl4"
//     (a missing or null member reads as no text) and game 5 keeps its link; a failed download, or a
//     document the record reader refuses, leaves all five links as they were.
//   (What the catalogue shows from its descriptor, its icons and its buttons, is the catalogue model's.)
//
// What it learns from: the "http" events of the trace, which carry the body as served (when it is small
// text), the store's keys and the cached descriptor file, the application id and the documents' addresses
// as the scene set them. It reads every document with its own small JSON reading and never calls or shares
// the game's readers; only the identifier encoding's constants, which the server shares with the game, are
// taken as they are.

#include <pitstop/simulation/RuleModel.h>
#include <pitstop/services/PrefStore.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pitstop {

class DocumentsModel : public RuleModel {
public:
    DocumentsModel() : RuleModel("documents") {}

    void on_rebase(Simulation& sim) override;
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_store(Simulation& sim) override;
    void on_frame(Simulation& sim) override;

    // The thirteen keys an ad configuration entry is stored under, in the order they are written.
    static constexpr std::size_t config_keys = 13;

private:
    void served_config(Simulation& sim, const TraceEvent& e);
    void served_descriptor(Simulation& sim, const TraceEvent& e);
    void served_house(const TraceEvent& e, const std::string& app);
    void judge_house(Simulation& sim);
    void served_links(Simulation& sim, const TraceEvent& e);
    void judge_links(Simulation& sim);
    void judge_descriptor(Simulation& sim);
    void judge_config(Simulation& sim);
    void compare_config(Simulation& sim, const std::string& after);
    void adopt_config(const PrefStore& store);
    bool store_refused(Simulation& sim);

    std::array<std::optional<PrefValue>, config_keys> config_ {}; // what the keys should hold
    // A configuration download read and not yet judged: the fetch task deals with it a frame later.
    struct ConfigDue {
        std::int64_t frame = 0;
        std::string after;
    };
    std::optional<ConfigDue> config_due_;
    std::uint64_t refused_seen_ = 0;
    // The descriptor's cache: its text as the last download found it (nullopt while no file is cached), and
    // a download read but not yet judged (its task deals with it a frame later).
    std::optional<std::string> cached_;
    bool cached_known_ = false;
    struct Judgement {
        std::int64_t frame = 0;
        double time = 0;
        std::optional<std::string> cache; // what the file should hold once the download was dealt with
        std::string why;
    };
    std::optional<Judgement> due_;
    double scene_loaded_ = -1; // real time of the last scene load: a promotion asking before it is gone
    // The house promotion's link as the rules choose it from a download not yet dealt with.
    struct HouseDue {
        std::int64_t frame = 0;
        std::string link;
        std::string why;
    };
    std::optional<HouseDue> house_due_;
    // The panel's five links as the rules leave them after a link download not yet dealt with.
    struct LinksDue {
        std::int64_t frame = 0;
        std::array<std::string, 5> links;
        std::string why;
    };
    std::optional<LinksDue> links_due_;
    SceneSettings house_ { "ChartboostManager", { "serverlink" } };
    SceneSettings panel_ { "JsonParsing", { "ServerUrlForLinks" } };
    SceneSettings dispatcher_ { "AdsCallingManager", { "serverUrlForLinks" } };
    SceneSettings promotion_ { "SelfCrossPromotionHandler", { "configFileUrl" } };
};

}
