/*
 * Builds the inputs of the fault tests: JSON documents as a server would send them, and engine
 * objects wired to the components that read them. A test makes a document, with or without damage,
 * lets its FaultWorld serve it, hands the address to one of the place functions and then runs
 * frames. The place functions create objects in the world's current run and fill their fields, but
 * run no frame themselves. The structs they return refer to those objects and, where pictures
 * matter, keep the ones set at the start, so that a test can compare before and after.
 */
#include "tests/fault/FaultScenes.h"

namespace pitstop::fault {

// The other app's entry stands first, so code that took the first entry instead of matching
// BundleId would pick the wrong one. That entry has the same AdMob identifiers as new_ad_document;
// the UnityAdIds text is what tells the two apart.
const std::string kStoredAdDocument = R"({"apps":[
{"BundleId":"com.studio.other","isStaticAdPeriorityMatters":true,"StaticAdPeriority":"Unity",
 "isBannerAdPeriorityMatters":false,"BannerAdPeriority":"Admob","isRewardedAdPeriorityMatters":false,
 "RewardedAdPeriority":"Admob","UnityAdIds":"xx9xx9xx9xx9xx9xx9xx9",
 "AdmobBannerAdIds":"ca-app-pub-1362290340145125215/2222332132324343",
 "AdmobInsterstitialAdIds":"ca-app-pub-1362290340145125215/2222329910102121",
 "AdmobRewardedAdIds":"ca-app-pub-1362290340145125215/2222327687879899",
 "AdmobAppId":"ca-app-pub-1362290340145125215~2222325465657677"},
{"BundleId":"com.example.racer","isStaticAdPeriorityMatters":false,"StaticAdPeriority":"Admob",
 "isBannerAdPeriorityMatters":false,"BannerAdPeriority":"Admob","isRewardedAdPeriorityMatters":false,
 "RewardedAdPeriority":"Admob","UnityAdIds":"xx1xx2xx3xx4xx5xx6xx7",
 "AdmobBannerAdIds":"ca-app-pub-756790116645678528/1234566779012345",
 "AdmobInsterstitialAdIds":"ca-app-pub-756790116645678528/1234565667901234",
 "AdmobRewardedAdIds":"ca-app-pub-756790116645678528/1234564556790123",
 "AdmobAppId":"ca-app-pub-756790116645678528~1234563445679012"}
]})";

std::string new_ad_document(std::string_view damage)
{
    // The damage lands right after "Unity" inside the StaticAdPeriority text, before its closing
    // quote. With "x" the value becomes "Unityx" and the JSON stays well formed; a quote or a raw
    // control character breaks the syntax instead. The view is copied by its length, so a zero
    // byte within it is kept.
    return std::string(R"({"apps":[
{"BundleId":"com.example.racer","isStaticAdPeriorityMatters":true,"StaticAdPeriority":"Unity)")
        + std::string(damage) + R"(",
 "isBannerAdPeriorityMatters":true,"BannerAdPeriority":"Unity","isRewardedAdPeriorityMatters":true,
 "RewardedAdPeriority":"Unity","UnityAdIds":"xx7xx6xx5xx4xx3xx2xx1",
 "AdmobBannerAdIds":"ca-app-pub-1362290340145125215/2222332132324343",
 "AdmobInsterstitialAdIds":"ca-app-pub-1362290340145125215/2222329910102121",
 "AdmobRewardedAdIds":"ca-app-pub-1362290340145125215/2222327687879899",
 "AdmobAppId":"ca-app-pub-1362290340145125215~2222325465657677"}
]})";
}

std::string descriptor(int version, const std::string& icon0, const std::string& icon1, std::string_view damage)
{
    // Both icon addresses are pasted in without JSON escaping, so they must hold no quote or
    // backslash. The damage extends the first title, "Alpha", and leaves the second entry whole.
    return R"({"Version": )" + std::to_string(version) + R"(, "AppsList-Android": [
  {"AppTitle": "Alpha)" + std::string(damage) + R"(", "IconUrl": ")" + icon0 + R"(", "Id": "com.studio.alpha"},
  {"AppTitle": "Bravo", "IconUrl": ")" + icon1 + R"(", "Id": "com.studio.bravo"}
]})";
}

std::string links_document(std::string_view damage)
{
    // The ids read server.gameN where scene_link gives scene.gameN, so a test can tell which
    // source a link came from. There are four links here against the panel's five, so no text of
    // this document replaces the fifth.
    return R"({"Gameurl1": "https://play.google.com/store/apps/details?id=server.game1)" + std::string(damage) + R"(",
 "Gameurl2": "https://play.google.com/store/apps/details?id=server.game2",
 "Gameurl3": "https://play.google.com/store/apps/details?id=server.game3",
 "Gameurl4": "https://play.google.com/store/apps/details?id=server.game4"})";
}

std::string scene_link(int game)
{
    return "https://play.google.com/store/apps/details?id=scene.game" + std::to_string(game);
}

std::string house_document(std::string_view damage)
{
    // The damage extends the bundle id itself: harmless letters such as "x" still give valid JSON,
    // but name the game com.studio.alphax.
    return R"({"FirstGameBundleID": "com.studio.alpha)" + std::string(damage) + R"(",
 "Gameurl1": "https://play.google.com/store/apps/details?id=com.studio.alpha",
 "Gameurl2": "https://play.google.com/store/apps/details?id=com.studio.bravo"})";
}

PictureRef scene_picture(std::string asset)
{
    auto picture = std::make_shared<Picture>();
    // One pixel needs exactly the four RGBA bytes given below; a larger size needs width * height
    // * 4 of them.
    picture->width = picture->height = 1;
    picture->rgba = { 9, 9, 9, 255 };
    picture->asset = std::move(asset);
    return picture;
}

AdsScene place_ad_dispatcher(FaultWorld& world, const std::string& url)
{
    auto& engine = world.engine();
    auto& admob = engine.create_object("AdMob").add_component<AdmobManager>();
    auto& unity = engine.create_object("UnityAds").add_component<UnityAds>();
    auto& container = engine.create_object("AdsContainer");
    container.set_active(false);
    // The dispatcher comes last because its fields point at the adapters and the container made
    // above. They are filled after add_component returns, before the caller can run a frame.
    auto& dispatcher = engine.create_object("AdsManager").add_component<AdsCallingManager>();
    dispatcher.serverUrlForLinks = url;
    dispatcher.admobAdsManager = &admob;
    dispatcher.unityAdsManger = &unity;
    dispatcher.adsContainer = &container;
    return { &dispatcher, &container };
}

CatalogueScene place_catalogue(FaultWorld& world, const std::string& url)
{
    auto& engine = world.engine();
    auto& panel = engine.create_object("CataloguePanel");
    auto& icon = engine.create_object("Icon", &panel).add_component<Image>();
    auto& play = engine.create_object("Play", &panel).add_component<Button>();
    auto& ok = engine.create_object("Ok", &panel).add_component<Button>();
    auto& handler = engine.create_object("Catalogue").add_component<SelfCrossPromotionHandler>();
    handler.configFileUrl = url;
    handler.logOn = true;
    handler.PromoImage = &icon;
    handler.PlayBtn = &play;
    handler.OkBtn = &ok;
    // The ok button is wired to the handler but not returned, as the scene struct has no field for
    // it.
    return { &handler, &icon, &play };
}

std::vector<std::string> PanelScene::links() const
{
    // Reads the panel's fields at the moment of the call, in game order, so a copy taken before a
    // fetch can be compared with one taken after it.
    return { panel->Game1UrlWithoutInternet, panel->Game2UrlWithoutInternet, panel->Game3UrlWithoutInternet,
        panel->Game4UrlWithoutInternet, panel->Game5UrlWithoutInternet };
}

PanelScene place_panel(FaultWorld& world, const std::string& links_url, std::vector<std::string> picture_urls)
{
    auto& engine = world.engine();
    PanelScene p;
    auto& icons = engine.create_object("IconObject");
    p.icons = &icons;
    // Object names count from 1 and picture names from 0: the first slot is "Game1" with the
    // picture "slot0". Sharing each picture with scene_pictures keeps it alive after a slot gets
    // another one, so comparing the references stays meaningful.
    for (int i = 0; i < 3; ++i) {
        auto& slot = engine.create_object("Game" + std::to_string(i + 1), &icons).add_component<RawImage>();
        slot.texture = scene_picture("slot" + std::to_string(i));
        p.slots.push_back(&slot);
        p.scene_pictures.push_back(slot.texture);
    }
    // Only the parent is switched off; the slots keep their own state and show again once the
    // parent is activated.
    icons.set_active(false);
    auto& panel = engine.create_object("Panel").add_component<JsonParsing>();
    panel.ServerUrlForLinks = links_url;
    panel.Game1UrlWithoutInternet = scene_link(1);
    panel.Game2UrlWithoutInternet = scene_link(2);
    panel.Game3UrlWithoutInternet = scene_link(3);
    panel.Game4UrlWithoutInternet = scene_link(4);
    panel.Game5UrlWithoutInternet = scene_link(5);
    panel.GameImagesURLs = std::move(picture_urls);
    panel.GameImageArray = p.slots;
    panel.IconObject = &icons;
    p.panel = &panel;
    return p;
}

HouseScene place_house(FaultWorld& world, const std::string& document_url, const std::string& first_picture_url)
{
    auto& engine = world.engine();
    HouseScene h;
    auto& screen = engine.create_object("ChartboostBg");
    auto& image = engine.create_object("Picture", &screen).add_component<RawImage>();
    image.texture = scene_picture("placeholder");
    screen.set_active(false);
    auto& manager = engine.create_object("Promotion").add_component<ChartboostManager>();
    manager.serverlink = document_url;
    manager.ChartboostImageLink = first_picture_url;
    // The second picture's address is fixed on the world's own server, so a test that wants it
    // delivered must serve that path. The first is the caller's choice and may point at a failing
    // address.
    manager.ChartboostSecondImageLink = world.url("/house/second.png");
    manager.ChartboostImage = &image;
    manager.ChartboostBg = &screen;
    h.manager = &manager;
    h.screen = &screen;
    h.image = &image;
    // Shares the placeholder, so a test can see whether the slot still shows the same picture
    // object.
    h.scene_picture = image.texture;
    return h;
}

}
