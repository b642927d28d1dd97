// Registers this folder's component types with the engine.

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/promo/ChartboostManager.h>
#include <pitstop/promo/JsonParsing.h>
#include <pitstop/promo/SelfCrossPromotionHandler.h>

namespace pitstop {

namespace {

// Gives the JSON behind the `_currentDesc` state. AppsCount and the Items array are both written
// as held, so a difference between the count and the real number of items stays visible in the
// state.
Json describe(const std::optional<CrossPromoDescriptor>& desc)
{
    // Null means that no descriptor is in use; a descriptor without apps gives an object with an
    // empty Items array.
    if (!desc)
        return Json(nullptr);
    Json items = Json::array();
    for (const auto& item : desc->Items)
        items.push_back(Json { { "AppTitle", item.AppTitle }, { "IconUrl", item.IconUrl }, { "Id", item.Id } });
    return Json { { "AppsCount", desc->AppsCount }, { "Version", desc->Version }, { "Items", std::move(items) } };
}

// The list matches SelfCrossPromotionHandler::register_type name for name, so a member added to
// one has to be added to the other for the two to stay equal. The version and the count are
// computed from `_currentDesc` at each read and give null without one, which spares separate
// members that could fall out of step.
void register_self_cross_promotion(Registry& r)
{
    using H = SelfCrossPromotionHandler;
    TypeBuilder<H>(r, "SelfCrossPromotionHandler")
        .field("configFileUrl", &H::configFileUrl)
        .field("logOn", &H::logOn)
        .field("PromoImage", &H::PromoImage)
        .field("PlayBtn", &H::PlayBtn)
        .field("OkBtn", &H::OkBtn)
        .field("storeWebHost", &H::storeWebHost)
        .state("_currentDesc", [](const H& h) { return describe(h._currentDesc); })
        .state("currentVersion", [](const H& h) { return h._currentDesc ? Json(h._currentDesc->Version) : Json(nullptr); })
        .state("currentAppsCount",
            [](const H& h) { return h._currentDesc ? Json(h._currentDesc->AppsCount) : Json(nullptr); })
        .state("randomNumberofApps", &H::randomNumberofApps)
        .state("id", &H::id)
        .op("loadConfig", &H::loadConfig)
        .op("checkForUpdates", &H::checkForUpdates)
        .op("DownloadJsonDescriptor", &H::startDownloadJsonDescriptor)
        .op("updateMoreAppsPage", &H::startUpdateMoreAppsPage)
        .op("updateUI", &H::startUpdateUI)
        .static_field("_updatesChecked", [](Engine& e) { return Json(e.globals<H::Globals>()._updatesChecked); });
}

// DownloadImages and DownloadImagesHandler are two names for one method, and ReadDataFromURL leads
// to its start wrapper. The strings are what scenes and scenarios refer to, so an odd spelling
// such as GenaricURL has to stay as it is unless they change too.
void register_json_parsing(Registry& r)
{
    using P = JsonParsing;
    TypeBuilder<P>(r, "JsonParsing")
        .field("ServerUrlForLinks", &P::ServerUrlForLinks)
        .field("Game1UrlWithoutInternet", &P::Game1UrlWithoutInternet)
        .field("Game2UrlWithoutInternet", &P::Game2UrlWithoutInternet)
        .field("Game3UrlWithoutInternet", &P::Game3UrlWithoutInternet)
        .field("Game4UrlWithoutInternet", &P::Game4UrlWithoutInternet)
        .field("Game5UrlWithoutInternet", &P::Game5UrlWithoutInternet)
        .field("GameImagesURLs", &P::GameImagesURLs)
        .field("GameImageArray", &P::GameImageArray)
        .field("IconObject", &P::IconObject)
        .state("GenaricURL", &P::GenaricURL)
        .op("ReadDataFromURL", &P::startReadDataFromURL)
        .op("DownloadImages", &P::DownloadImagesHandler)
        .op("DownloadImagesHandler", &P::DownloadImagesHandler)
        .op("showIcons", &P::showIcons)
        .op("HideIcons", &P::HideIcons)
        .op("ChangeGame1", &P::ChangeGame1)
        .op("ChangeGame2", &P::ChangeGame2)
        .op("ChangeGame3", &P::ChangeGame3)
        .op("ChangeGame4", &P::ChangeGame4)
        .op("ChangeGame5", &P::ChangeGame5)
        .op("EnableDisableImages", &P::EnableDisableImages)
        .op("ShowGame", &P::ShowGame)
        .op("NextRotationStep", &P::NextRotationStep);
}

// ReadDataFromURL and DownloadChartBoostImage lead to methods with a start prefix; the other three
// operations carry the name of the method they call.
void register_chartboost_manager(Registry& r)
{
    using M = ChartboostManager;
    TypeBuilder<M>(r, "ChartboostManager")
        .field("serverlink", &M::serverlink)
        .field("ChartboostImageLink", &M::ChartboostImageLink)
        .field("ChartboostSecondImageLink", &M::ChartboostSecondImageLink)
        .field("ChartboostImage", &M::ChartboostImage)
        .field("ChartboostBg", &M::ChartboostBg)
        .state("GameURL", &M::GameURL)
        .state("isImageDownloaded", &M::isImageDownloaded)
        .state("firstChartboostImageFlag", &M::firstChartboostImageFlag)
        .state("retryPause", &M::retryPause)
        .op("ReadDataFromURL", &M::startReadDataFromURL)
        .op("DownloadChartBoostImage", &M::startDownloadChartBoostImage)
        .op("showchartBoost", &M::showchartBoost)
        .op("GoToPlayStore", &M::GoToPlayStore)
        .op("CloseChartBoost", &M::CloseChartBoost);
}

}

// The entry point for the functions above, which are local to this file. A new component type
// needs a function of its own there and a call here, or this entry point does not make it known to
// the registry.
void register_promo_types(Registry& r)
{
    register_self_cross_promotion(r);
    register_json_parsing(r);
    register_chartboost_manager(r);
}

}
