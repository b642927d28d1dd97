/*
 * Takes the promotion from its document to a visible panel: the document decides the store link
 * and which picture to load, the download fills the image, and showchartBoost turns the panel on.
 * DownloadChartBoostImage and showchartBoost start each other, which forms the retry loop; it ends
 * when a picture has arrived or the internet is unreachable. The link and the picture flag are set
 * before the download starts because the download reads the flag.
 */
#include <pitstop/promo/ChartboostManager.h>
#include <pitstop/base/PlantedFault.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/services/Http.h>
#include <pitstop/base/pictures/PictureDecoder.h>
#include <pitstop/promo/ChartBoostCredentials.h>
#include <pitstop/promo/DocumentFetch.h>
#include <pitstop/engine/Registry.h>

#include <algorithm>

namespace pitstop {

void ChartboostManager::on_start() { start_task(ReadDataFromURL()); }

Task<> ChartboostManager::ReadDataFromURL()
{
    auto fetch = fetch_document(*this, serverlink); // named, as GCC needs
    auto response = co_await std::move(fetch);
    // The failure is already logged by fetch_document; without a document no download starts from
    // here.
    if (!response)
        co_return;
    log_info("Download File Data process : " + std::string(response->text()) + " And www is : GET " + response->url);
    log_info("File Read Successfully from server");
    ChartBoostCredentials doc;
    // A rejected document leaves GameURL and the picture flag as they were.
    if (auto read = read_record(response->text(), doc); !read) {
        log_error("Promotion document rejected: " + read.error());
        co_return;
    }
    const auto& appId = engine().app_id();
    log_info("Application bundle id " + appId + " " + "Server bundle id " + doc.FirstGameBundleID);
    // A missing package id never matches, so such a document promotes the first game.
    if (doc.FirstGameBundleID.empty() || doc.FirstGameBundleID != appId) {
        log_info("Both ids are different");
        GameURL = doc.Gameurl1;
        firstChartboostImageFlag = true;
    } else {
        log_info("Both ids are same");
        GameURL = doc.Gameurl2;
        firstChartboostImageFlag = false;
    }
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("missing-first-id-read-as-this-app") && doc.FirstGameBundleID.empty())
        GameURL = doc.Gameurl2; // no package id taken for this app's own
#endif
    log_info("Chartboost url " + GameURL);
    start_task(DownloadChartBoostImage());
}

Task<> ChartboostManager::DownloadChartBoostImage()
{
    // Being offline ends the retry loop here, since showchartBoost is not reached; a later call to
    // showchartBoost or to the download operation starts it again.
    if (!internet_reachable(engine())) {
        log_info("internet is not available for images downloading");
        co_await next_frame();
        co_return;
    }
    auto download = download_picture(*this, firstChartboostImageFlag ? ChartboostImageLink : ChartboostSecondImageLink);
    auto picture = co_await std::move(download);
    if (!picture) {
        // Without a pause the retries would hammer the server once a frame for as long as it fails.
        auto pause = retryPause;
        // The old value is kept for this wait before doubling, so successive failures wait 1, 2,
        // 4, 8, 16, 32 and then 60 s, because 64 is capped.
        retryPause = std::min(retryPause * 2, kLongestRetryPause);
        co_await wait_seconds(pause);
    } else {
        if (auto* image = ChartboostImage.get())
            image->texture = picture;
        isImageDownloaded = true;
        retryPause = kFirstRetryPause;
    }
    // Runs after success and failure alike: with a picture it shows the panel, and with none
    // downloaded so far it starts the next attempt.
    showchartBoost();
}

void ChartboostManager::showchartBoost()
{
    if (!internet_reachable(engine())) {
        log_info("internet is not available");
        return;
    }
    if (isImageDownloaded) {
        if (auto* bg = ChartboostBg.get())
            bg->set_active(true);
        return;
    }
    // Each attempt is a new task, so reachability and the picture flag are read afresh.
    start_task(DownloadChartBoostImage());
}

void ChartboostManager::GoToPlayStore()
{
    if (auto* bg = ChartboostBg.get())
        bg->set_active(false);
    engine().open_url(GameURL);
}

// Only hides the panel. isImageDownloaded stays set, so the next showchartBoost shows it again
// without a download.
void ChartboostManager::CloseChartBoost()
{
    if (auto* bg = ChartboostBg.get())
        bg->set_active(false);
}

void ChartboostManager::startReadDataFromURL() { start_task(ReadDataFromURL()); }

void ChartboostManager::startDownloadChartBoostImage() { start_task(DownloadChartBoostImage()); }

// The two coroutine operations keep their own names but are bound to the void functions that start
// them as tasks.
void ChartboostManager::register_type(Registry& r)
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
