/*
 * Drives a panel that shows one promoted game at a time. Two independent tasks load the links and
 * the pictures, while showIcons starts a chain of timed steps, each of which stores the visible
 * game's link, switches the slots and queues its successor. ShowGame opens the link stored by the
 * latest step. The queue of pending steps and the rotation number together decide whether a timed
 * call still counts.
 */
#include <pitstop/promo/JsonParsing.h>
#include <pitstop/base/PlantedFault.h>

#include <pitstop/promo/DocumentFetch.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/services/Http.h>
#include <pitstop/base/pictures/PictureDecoder.h>
#include <pitstop/promo/Credentials.h>
#include <pitstop/engine/Registry.h>

#include <algorithm>

namespace pitstop {

namespace {

// One delay for every step is what keeps the queue in firing order; with differing delays a timed
// call could take another step's entry.
constexpr double kRotationSeconds = 4;

// One row per game. The link is held as a pointer to member, so a step reads whatever the setting
// contains at that moment, including links replaced by ReadDataFromURL.
struct RotationStep {
    std::string JsonParsing::*url;
    // Zero-based index into GameImageArray, whereas next is a game number counted from 1.
    int slot;
    int next; // game number of the step that follows
};

// Games 1-3 form the cycle that showIcons starts; 4 and 5 lead back into it.
constexpr RotationStep kSteps[] = {
    { &JsonParsing::Game1UrlWithoutInternet, 0, 2 },
    { &JsonParsing::Game2UrlWithoutInternet, 1, 3 },
    { &JsonParsing::Game3UrlWithoutInternet, 2, 1 },
    { &JsonParsing::Game4UrlWithoutInternet, 3, 5 },
    { &JsonParsing::Game5UrlWithoutInternet, 4, 1 },
};

}

// Neither task waits for the other, so links and pictures may arrive in either order.
void JsonParsing::on_start()
{
    log_info("start from json parsing");
    start_task(ReadDataFromURL());
    start_task(DownloadImages());
}

Task<> JsonParsing::ReadDataFromURL()
{
    auto fetch = fetch_document(*this, ServerUrlForLinks); // named, as GCC needs
    auto response = co_await std::move(fetch);
    if (!response)
        co_return;
    log_info("File Read Successfully from server");
    Credentials links;
    // A rejected document leaves the configured links in use, as does a failed fetch.
    if (auto read = read_record(response->text(), links); !read) {
        log_error("Link document rejected: " + read.error());
        co_return;
    }
    log_info("Url1 from server is" + links.Gameurl1);
    log_info("Url2 from server is" + links.Gameurl2);
    log_info("Url3 from server is" + links.Gameurl3);
    // GenaricURL stays: a visible game switches to its new link at its next rotation step.
    Game1UrlWithoutInternet = links.Gameurl1;
    Game2UrlWithoutInternet = links.Gameurl2;
    Game3UrlWithoutInternet = links.Gameurl3;
    Game4UrlWithoutInternet = links.Gameurl4;
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("fifth-link-overwritten"))
        Game5UrlWithoutInternet = links.Gameurl4; // one line too many when the four were copied
#endif
}

Task<> JsonParsing::DownloadImages()
{
    if (!internet_reachable(engine())) {
        log_info("internet is not available for images downloading");
        co_await next_frame();
        co_return;
    }
    // Picture i goes to slot i; addresses beyond the last slot have nowhere to go and are not fetched.
    auto count = std::min(GameImagesURLs.size(), GameImageArray.size());
    for (std::size_t i = 0; i < count; ++i) {
        auto download = download_picture(*this, GameImagesURLs[i]); // named, as GCC needs
        // Pictures are fetched one after another; the next request starts only when this one has
        // ended.
        auto picture = co_await std::move(download);
        // A failed picture leaves its slot's texture unchanged and does not stop the remaining
        // ones.
        if (!picture)
            continue;
        if (auto* slot = GameImageArray[i].get())
            slot->texture = picture;
    }
}

void JsonParsing::DownloadImagesHandler() { start_task(DownloadImages()); }

void JsonParsing::startReadDataFromURL() { start_task(ReadDataFromURL()); }

void JsonParsing::showIcons()
{
    // Offline, neither the panel nor a rotation already running is touched.
    if (!internet_reachable(engine()))
        return;
    if (auto* panel = IconObject.get())
        panel->set_active(true);
    // Steps already scheduled by an earlier rotation are dropped when they come due.
    ++rotation_;
    ChangeGame1();
}

void JsonParsing::HideIcons()
{
    if (auto* panel = IconObject.get())
        panel->set_active(false);
}

// These give each game number a function without parameters, which the operation table binds by
// name.
void JsonParsing::ChangeGame1() { rotationStep(1); }
void JsonParsing::ChangeGame2() { rotationStep(2); }
void JsonParsing::ChangeGame3() { rotationStep(3); }
void JsonParsing::ChangeGame4() { rotationStep(4); }
void JsonParsing::ChangeGame5() { rotationStep(5); }

void JsonParsing::rotationStep(int game)
{
    // The number must be from 1 to 5, as it is not checked. Game 3 reads kSteps[2], shows slot 2
    // and queues game 1.
    const auto& step = kSteps[game - 1];
    log_info("ChangeGame" + std::to_string(game));
    GenaricURL = this->*step.url;
    EnableDisableImages(step.slot);
    // Each entry added here belongs to exactly one scheduled call; adding one without the other
    // would shift all later pairings.
    pending_.push_back(PendingStep { step.next, rotation_ });
    schedule(&JsonParsing::NextRotationStep, kRotationSeconds);
}

// Suppose the first showIcons comes at 0 s and another at 3 s. The call at 4 s takes the entry for
// game 2 of rotation 1, finds rotation_ at 2 and drops it. The call at 7 s takes the entry of
// rotation 2 and shows game 2.
void JsonParsing::NextRotationStep()
{
    // The function is also a registered operation, so it can be called with nothing queued.
    if (pending_.empty())
        return;
    auto due = pending_.front();
    // Removed even when outdated, so the next timed call finds its own entry in front.
    pending_.pop_front();
    if (due.rotation == rotation_)
        rotationStep(due.game);
}

// Switches the slots' objects, not their textures. An index that matches no slot hides them all:
// with three slots, index 3 leaves none visible.
void JsonParsing::EnableDisableImages(std::int32_t EnableIndex)
{
    for (std::size_t i = 0; i < GameImageArray.size(); ++i)
        if (auto* slot = GameImageArray[i].get())
            slot->object().set_active(static_cast<std::int32_t>(i) == EnableIndex);
}

// Uses the stored copy of the link, so the address opened is the one the latest step chose, even
// if the link document has arrived since.
void JsonParsing::ShowGame()
{
    log_info("GenaricURL" + GenaricURL);
    engine().open_url(GenaricURL);
}

// "DownloadImages" and "DownloadImagesHandler" both run the handler, because the coroutine has to
// be started as a task.
void JsonParsing::register_type(Registry& r)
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

}
