#pragma once
// The components under test, placed in the current app run as a scene author would place them, and the
// documents their servers send.
//
//   auto ads = place_ad_dispatcher(world, world.url("/ads.json"));
//   world.run_until([&] { return ads.ended(); }, kPlatformTimeout);

#include <pitstop/ads/server/AdsCallingManager.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/promo/ChartboostManager.h>
#include <pitstop/promo/JsonParsing.h>
#include <pitstop/promo/SelfCrossPromotionHandler.h>
#include "tests/fault/FaultWorld.h"

#include <string>
#include <string_view>
#include <vector>

namespace pitstop::fault {

// The ad configuration: this app's entry of an earlier run beside another app's, and what the server sends
// now (new identifiers and imposed orders, so that taking any of it shows in the store). `damage` goes
// inside one of its texts.
extern const std::string kStoredAdDocument;
std::string new_ad_document(std::string_view damage = {});

// The catalogue's descriptor with two apps whose icons are at `icon0` and `icon1`.
std::string descriptor(int version, const std::string& icon0, const std::string& icon1, std::string_view damage = {});
inline const std::string kDescriptorFile = "Tarnwick_SelfCrossPromo.json";
inline const std::string kIcon0 = "SelfCrossPromo_0.png";
inline const std::string kIcon1 = "SelfCrossPromo_1.png";

// The promoted-games panel's links from the server, and the scene's own link of game N.
std::string links_document(std::string_view damage = {});
std::string scene_link(int game);

// The house promotion's document: the first game is another app, so the first picture is promoted.
std::string house_document(std::string_view damage = {});

// A stand-in for a picture the scene gives a slot.
PictureRef scene_picture(std::string asset);

// The first scene of the server-configured ads: both adapters, the hidden ads container, the dispatcher.
struct AdsScene {
    Ref<AdsCallingManager> dispatcher;
    ObjectRef container;
    bool ended() const { return dispatcher && dispatcher->fetchState == AdsCallingManager::FetchState::Ended; }
};
AdsScene place_ad_dispatcher(FaultWorld& world, const std::string& url);

// The catalogue's promotion: an icon picture, a play and an ok button, and the handler (logOn set).
struct CatalogueScene {
    Ref<SelfCrossPromotionHandler> handler;
    Ref<Image> icon;
    Ref<Button> play;
    bool filled() const { return icon && icon->sprite != nullptr; }
};
CatalogueScene place_catalogue(FaultWorld& world, const std::string& url);

// The main menu's panel: three slots with scene pictures in a hidden panel, and the five scene links.
struct PanelScene {
    Ref<JsonParsing> panel;
    ObjectRef icons;
    std::vector<Ref<RawImage>> slots;
    std::vector<PictureRef> scene_pictures;
    std::vector<std::string> links() const;
};
PanelScene place_panel(FaultWorld& world, const std::string& links_url, std::vector<std::string> picture_urls);

// The hidden full-screen house promotion with its picture slot, and the manager. The second game's picture
// is at "/house/second.png".
struct HouseScene {
    Ref<ChartboostManager> manager;
    ObjectRef screen;
    Ref<RawImage> image;
    PictureRef scene_picture;
};
HouseScene place_house(FaultWorld& world, const std::string& document_url, const std::string& first_picture_url);

}
