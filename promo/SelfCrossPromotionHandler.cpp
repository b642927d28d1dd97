/*
 * Fills a promotion panel from a cached catalogue and keeps that cache up to date. A start with a
 * cached descriptor loads it and fills from it; a fill fetches the icons that are lacking, draws
 * one app at random and binds both buttons to its store page, then starts the update check if none
 * has been started in this run. The check downloads a descriptor, and one that is newer, or the
 * first to be cached, is written to disk and filled from in turn. The tasks share `_currentDesc`,
 * so code that resumes after a wait has to test it again.
 */
#include <pitstop/promo/SelfCrossPromotionHandler.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/services/DataFolder.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/Http.h>
#include <pitstop/base/pictures/PictureDecoder.h>
#include <pitstop/base/Random.h>
#include <pitstop/engine/Registry.h>

#include <any>
#include <memory>

namespace pitstop {

// The name depends on the position in the list alone: index 2 gives SelfCrossPromo_2.png. A new
// descriptor can put another app at the same index, which is why an update has to fetch the icons
// again.
std::string SelfCrossPromotionHandler::IconFileName(std::int32_t index)
{
    return "SelfCrossPromo_" + std::to_string(index) + ".png";
}

bool SelfCrossPromotionHandler::updatesChecked() const
{
    return engine().globals<Globals>()._updatesChecked;
}

void SelfCrossPromotionHandler::on_start()
{
    if (services().files->exists(DescriptorFileName)) {
        loadConfig();
        // Not forced, so icons already on disk are kept, and the fill itself starts the update
        // check at its end.
        start_task(updateUI(false));
        // The check normally follows a fill; a cache that does not parse is never filled from, and would
        // otherwise keep the app from ever fetching a good descriptor.
        if (!_currentDesc)
            checkForUpdates();
    } else {
        checkForUpdates();
    }
    info("SelfCrossPromo: data path: " + dataPath(DescriptorFileName));
}

// An entry that parse_app_item refuses becomes an item with default values, not an error.
SelfCrossPromotionHandler::AppItem SelfCrossPromotionHandler::parseItem(const nlohmann::json& item) const
{
    return parse_app_item(item).value_or(AppItem {});
}

// Adds the log line to parse_descriptor. updateMoreAppsPage calls parse_descriptor directly for
// the file on disk, so a bad cache is not logged a second time there.
std::optional<SelfCrossPromotionHandler::CrossPromoDescriptor> SelfCrossPromotionHandler::parseResponse(
    std::string_view json) const
{
    auto desc = parse_descriptor(json);
    if (!desc)
        log_error("SelfCrossPromo: Json parse error");
    return desc;
}

// A text that does not parse resets `_currentDesc`, even if a descriptor was in use before the
// call. A fill that is waiting for an icon at that moment sees the reset and stops.
void SelfCrossPromotionHandler::loadConfig()
{
    auto text = services().files->read_text(DescriptorFileName);
    _currentDesc = parseResponse(text ? *text : std::string_view());
}

void SelfCrossPromotionHandler::checkForUpdates()
{
    // Set when the check starts, not when it succeeds, so that fills ending in the meantime do not
    // start another. A failed download leaves it set, and later fills do not try again in this
    // run.
    engine().globals<Globals>()._updatesChecked = true;
    start_task(DownloadJsonDescriptor());
}

// A failed fetch ends here and leaves the cache file and the current descriptor as they were.
Task<> SelfCrossPromotionHandler::DownloadJsonDescriptor()
{
    // A named awaiter: GCC 12 destroys the temporaries of a co_await expression twice.
    auto fetching = services().http->fetch(configFileUrl);
    auto response = co_await fetching;
    if (!response) {
        log_error("SelfCrossPromo: WWW error: " + response.error());
        co_return;
    }
    info("SelfCrossPromo: Descriptor downloaded");
    auto update = updateMoreAppsPage(std::move(response->body));
    co_await std::move(update);
}

// The text is a by-value parameter, so the coroutine owns it even if the caller's string is gone
// by the time it runs. It is parsed before the disk is touched, which keeps a malformed download
// from damaging the cache.
Task<> SelfCrossPromotionHandler::updateMoreAppsPage(std::string responseJson)
{
    auto desc = parseResponse(responseJson);
    if (!desc) {
        log_error("SelfCrossPromo: Error parsing downloaded descriptor file");
        co_return;
    }
    auto& files = *services().files;
    bool force = false;
    if (files.exists(DescriptorFileName)) {
        // Without a descriptor in use (another instance wrote the file while this one was downloading, or
        // the cache did not parse) the file on disk is what a new version must beat.
        auto inUse = _currentDesc;
        if (!inUse) {
            if (auto text = files.read_text(DescriptorFileName))
                inUse = parse_descriptor(*text);
        }
        if (inUse) {
            // Equal versions count as not new: with version 5 in use, a downloaded 5 changes
            // nothing and a 6 replaces it.
            if (inUse->Version >= desc->Version) {
                info("SelfCrossPromo: Downloaded version is not new.");
                // An instance that started before the file existed has never filled: it fills from the file.
                if (!_currentDesc) {
                    _currentDesc = std::move(inUse);
                    co_await updateUI(false);
                }
                co_return;
            }
            std::int32_t surplus = desc->AppsCount;
#ifdef PITSTOP_PLANTED_FAULTS
            if (planted_fault("surplus-icons-kept")) // the shorter list's tail left behind
                surplus = inUse->AppsCount;
#endif
            // The new list never writes icons past its own end, so the old ones there would stay
            // for good. With 5 apps in use and 3 downloaded, files 3 and 4 are removed; a list of
            // the same length or longer removes none.
            for (std::int32_t i = surplus; i < inUse->AppsCount; ++i)
                if (files.exists(IconFileName(i)))
                    files.remove(IconFileName(i));
        }
        // The icons on disk belong to positions in the old list, so the fill must replace them
        // all.
        force = true;
    } else {
        info("SelfCrossPromo: First time file load");
    }
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("cache-written-in-place")) {
        // In place, a piece at a time: a kill between the pieces leaves half a document.
        files.write_text(DescriptorFileName, std::string_view(responseJson).substr(0, responseJson.size() / 2));
        co_await next_frame();
    }
#endif
    // The downloaded text is stored as it came. If the write fails, the fill still goes on with
    // the descriptor in memory.
    if (!files.write_text(DescriptorFileName, responseJson))
        log_error("SelfCrossPromo: Could not write " + dataPath(DescriptorFileName));
    _currentDesc = std::move(desc);
    co_await updateUI(force);
}

// Brings the icons to disk one by one, then chooses the app, shows it and rebinds the buttons. A
// failed icon is logged and does not stop the fill.
Task<> SelfCrossPromotionHandler::updateUI(bool forceReplace)
{
    if (!_currentDesc) {
        log_error("SelfCrossPromo: desciptor is NULL");
        co_return;
    }
    auto& files = *services().files;
    // The body suspends, and meanwhile loadConfig or another update can reset or replace the
    // descriptor. That is why its presence and its count are read anew in each round.
    for (std::int32_t i = 0; _currentDesc && i < _currentDesc->AppsCount; ++i) {
        bool keep = files.exists(IconFileName(i)) && !forceReplace;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("forced-refresh-keeps-icons")) // the force forgotten: a cached icon is kept
            keep = files.exists(IconFileName(i));
#endif
        if (keep)
            continue;
        // The lambda is not a coroutine: it only calls downloadImage, which keeps the index and
        // the yield in its own frame. So nothing refers to the lambda once the constructor has
        // returned.
        TaskWithData job(*this, [this, i](TaskWithData::Yield yield) { return downloadImage(i, std::move(yield)); });
        // The copy of `job` in the condition shares the run's state. Waiting here keeps the
        // downloads strictly one after another.
        auto ended = wait_until([job] { return job.finished(); });
        co_await ended;
        // The pointer is null if nothing was reported, as when the download ended by an exception;
        // that counts as a failure just like a reported false.
        auto* stored = std::any_cast<bool>(&job.result());
        if (!stored || !*stored)
            log_error("SelfCrossPromo: Failded to load image");
    }
    // The last wait may have outlived the descriptor. Nothing below suspends, so the reference to
    // its items holds until the buttons are bound.
    if (!_currentDesc)
        co_return;

    auto* image = PromoImage.get();
    const auto& items = _currentDesc->Items;
    if (items.empty()) {
        // Nothing to promote: no picture, and no earlier app left behind the buttons.
        randomNumberofApps = -1;
        id.clear();
        if (image)
            image->set_enabled(false);
        bindButtons(nullptr);
    } else {
        // Drawn anew in each fill, so a refill after an update may show a different app than the
        // one before.
        randomNumberofApps = services().random->range(0, static_cast<int>(items.size()));
        id = items[static_cast<std::size_t>(randomNumberofApps)].Id;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("id-of-first-app")) // the id taken before the draw
            id = items.front().Id;
#endif
        // If the draw hits the running app itself, only the picture is hidden; the buttons still
        // get that app's store page below.
        bool own = id == engine().app_id();
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("own-icon-shown"))
            own = false;
#endif
        if (own) {
            if (image)
                image->set_enabled(false); // the app's own icon is never shown
        } else {
            // An earlier fill may have hidden the image, so it has to be switched on again.
            if (image)
                image->set_enabled(true);
            showIcon(randomNumberofApps);
        }
        bindButtons(getBtnAction(id));
    }

    // A forced fill normally follows a download, and checking again would only fetch the same
    // descriptor.
    if (!forceReplace && !updatesChecked())
        checkForUpdates();
}

// Reports one value on each path that ends normally: false for an index without an item or a
// failed fetch, otherwise whether the file was written. The icon URL is read before the wait, so
// the descriptor may change while the fetch runs.
Task<> SelfCrossPromotionHandler::downloadImage(std::int32_t index, TaskWithData::Yield yield)
{
    if (!_currentDesc || index < 0 || index >= static_cast<std::int32_t>(_currentDesc->Items.size())) {
        yield(false);
        co_return;
    }
    auto fetching = services().http->fetch(_currentDesc->Items[static_cast<std::size_t>(index)].IconUrl);
    auto response = co_await fetching;
    if (!response) {
        log_error("SelfCrossPromo: WWW error: " + response.error());
        yield(false);
        co_return;
    }
    // The write replaces the file atomically: a failed write keeps the previous icon whole.
    auto file = IconFileName(index);
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("icon-saved-one-index-up"))
        file = IconFileName(index + 1);
#endif
    yield(services().files->write_bytes(file, response->bytes()));
}

// The address is built now and captured as a string, so packageId need not outlive the call, and a
// later change of `id` does not alter an action that is already bound.
std::function<void()> SelfCrossPromotionHandler::getBtnAction(std::string_view packageId) const
{
    // The engine outlives every button, so the action keeps working after this component is gone.
    return [engine = &engine(), url = store_page_url(storeWebHost, packageId)] { engine->open_url(url); };
}

void SelfCrossPromotionHandler::startDownloadJsonDescriptor() { start_task(DownloadJsonDescriptor()); }

void SelfCrossPromotionHandler::startUpdateMoreAppsPage(std::string responseJson)
{
    start_task(updateMoreAppsPage(std::move(responseJson)));
}

void SelfCrossPromotionHandler::startUpdateUI(bool forceReplace) { start_task(updateUI(forceReplace)); }

// Serves the log texts only; the calls to the file service take the bare name.
std::string SelfCrossPromotionHandler::dataPath(std::string_view name) const
{
    return services().files->path() + "/" + std::string(name);
}

// A missing or undecodable file clears the sprite, because the previous app's picture would
// otherwise stand beside buttons that open another store page. The file is read and decoded even
// without an image component, so a bad icon is still logged.
void SelfCrossPromotionHandler::showIcon(std::int32_t index)
{
    auto* image = PromoImage.get();
    auto name = IconFileName(index);
    auto bytes = services().files->read_text(name);
    if (!bytes) {
        log_error("SelfCrossPromo: Missing icon file " + dataPath(name));
        if (image)
            image->sprite = nullptr;
        return;
    }
    auto picture = decode_picture(
        { reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
    if (!picture) {
        log_error("SelfCrossPromo: Icon file is not a picture " + dataPath(name));
        if (image)
            image->sprite = nullptr;
        return;
    }
    picture->downloaded = true;
    if (image)
        image->sprite = std::make_shared<const Picture>(std::move(*picture));
}

// Replaces this handler's listener on both buttons. An empty action only unbinds, which is what a
// fill without apps uses.
void SelfCrossPromotionHandler::bindButtons(std::function<void()> action)
{
    auto rebind = [&action](Ref<Button>& bound, Button::ListenerId& listener, const Ref<Button>& button) {
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("buttons-keep-first-app") && bound.get() && listener)
            return; // bound once, never again
#endif
        // The listener is taken off the button it was added to, which need not be the one the
        // setting refers to now. An id of 0 means that no listener is held.
        if (auto* old = bound.get(); old && listener)
            old->remove_listener(listener);
        bound = nullptr;
        listener = 0;
        if (auto* b = button.get(); b && action) {
            bound = button;
            listener = b->add_listener(action);
        }
    };
    rebind(boundPlay_, playListener_, PlayBtn);
    rebind(boundOk_, okListener_, OkBtn);
}

void SelfCrossPromotionHandler::info(std::string_view text) const
{
    if (logOn)
        log_info(text);
}

namespace {

// No descriptor gives null, which keeps it distinct from a descriptor without apps, whose Items is
// an empty array.
Json describe(const std::optional<CrossPromoDescriptor>& desc)
{
    if (!desc)
        return Json(nullptr);
    Json items = Json::array();
    for (const auto& item : desc->Items)
        items.push_back(Json { { "AppTitle", item.AppTitle }, { "IconUrl", item.IconUrl }, { "Id", item.Id } });
    return Json { { "AppsCount", desc->AppsCount }, { "Version", desc->Version }, { "Items", std::move(items) } };
}

}

void SelfCrossPromotionHandler::register_type(Registry& r)
{
    using H = SelfCrossPromotionHandler;
    // The methods that return a task are registered through their start wrappers but under the
    // plain names, so a scenario calls updateUI and reaches startUpdateUI.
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

}
