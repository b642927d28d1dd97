#pragma once
// What the catalogue of the studio's other games shows, as a model of its rules:
//
//   - The choice: once it fills, the app it shows is one the cached descriptor lists and its id is that
//     entry's "Id" (a missing or null one reads as no text); with no app listed it shows none. Which listed
//     app is drawn is the game's random source's, and is not judged.
//   - The picture: when the chosen id is this app's own the picture is disabled; otherwise it is enabled
//     and shows what icon file N (N the chosen index) decodes to, or nothing when that file is missing or
//     is no picture.
//   - The buttons: a press of either opens the store page of the app the last fill chose (its package id
//     is the page's `id`, percent-decoded), and no other store page; before a fill, or after one that
//     found no app, a press opens none.
//   - The icon files: each is written only from a download of the address its index lists, with the bytes
//     downloaded; a newer descriptor that lists fewer apps deletes the surplus files before it is written;
//     a fill after a newer descriptor downloads every icon again, in index order, before it shows one.
//
// What it learns from: the trace ("http" downloads with their digests, "cache write" with the digest of
// what was written, "press" and "open url"), the cached descriptor and icon files, the component's
// `randomNumberofApps`, `id`, `storeWebHost`, `PromoImage`, `PlayBtn` and `OkBtn` as the engine holds them,
// and the application id. It reads the descriptor with its own reading; a picture is decoded with the
// platform's decoder, since how bytes become a picture is the platform's and not the catalogue's rule.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/simulation/CatalogueListing.h>
#include <pitstop/simulation/RuleModel.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pitstop {

class CatalogueModel : public RuleModel {
public:
    CatalogueModel() : RuleModel("catalogue") {}

    void on_rebase(Simulation& sim) override;
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_frame(Simulation& sim) override;

private:
    // The shown choice as last seen: the index drawn and that app's package id.
    struct Choice {
        std::int64_t index = 0;
        std::string id;
        bool operator==(const Choice&) const = default;
    };
    void find_handler(const Engine& engine);
    std::optional<Choice> shown_choice() const;

    void start_over(Simulation& sim, bool scene_loaded);
    void descriptor_written(Simulation& sim, const TraceEvent& e);
    void icon_downloaded(const TraceEvent& e);
    void icon_written(const TraceEvent& e, std::size_t index);
    void judge_fill(Simulation& sim);
    void judge_picture(Simulation& sim, const Choice& shown);
    void judge_press();

    // The cached descriptor as the rules read it (nullopt: no file, or one the rules refuse) and whether
    // the file was there before the game's last write of it.
    std::optional<CatalogueListing> listing_;
    bool file_there_ = false;
    bool listing_known_ = false;

    Ref<Component> placed_; // the catalogue component, as found when the scene last changed
    std::optional<Choice> choice_;
    // The app whose store page the buttons open: unset when not known (an app run the model did not see
    // start), empty inside when nothing is bound.
    std::optional<std::optional<std::string>> bound_;

    // The last icon download not yet written: its address and digest.
    struct Download {
        std::string url;
        std::string digest;
    };
    std::optional<Download> downloaded_;
    // A fill after a newer descriptor: every icon downloaded again, in order; `next` the index due.
    struct Refresh {
        std::size_t next = 0;
        std::size_t count = 0;
        std::int32_t version = 0;
    };
    std::optional<Refresh> refresh_;

    // A press of one of the buttons, and the addresses opened since.
    struct Press {
        std::string object;
        bool scene_bindings = false;
        std::vector<std::string> opened;
    };
    std::optional<Press> press_;
    double scene_loaded_ = -1; // real time of the last scene load: a download asked before it is nobody's

    SceneSettings handler_ { "SelfCrossPromotionHandler", { "configFileUrl", "PlayBtn", "OkBtn", "storeWebHost" } };
};

}
