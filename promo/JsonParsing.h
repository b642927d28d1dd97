#pragma once
// The main menu's panel of promoted games: picture slots of which one is visible at a time, switching
// every 4 seconds, and `ShowGame` to open the visible game's link. The pictures come from
// `GameImagesURLs`; the links of games 1 to 4 are replaced by the link document at `ServerUrlForLinks`.
//
// The racing kit's menu calls `showIcons` when it starts and on every return to its top level, and
// `HideIcons` when it opens a sub-menu. A `showIcons` restarts the rotation at game 1; hiding the panel
// does not stop it. Main thread only.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/Task.h>
#include <pitstop/engine/Forward.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace pitstop {

class JsonParsing : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    // Settings.
    std::string ServerUrlForLinks;
    std::string Game1UrlWithoutInternet;
    std::string Game2UrlWithoutInternet;
    std::string Game3UrlWithoutInternet;
    std::string Game4UrlWithoutInternet;
    std::string Game5UrlWithoutInternet;
    std::vector<std::string> GameImagesURLs;
    std::vector<Ref<RawImage>> GameImageArray;
    ObjectRef IconObject;

    // State.
    std::string GenaricURL;

    void on_start() override;

    Task<> ReadDataFromURL();
    Task<> DownloadImages();
    void DownloadImagesHandler();
    void showIcons();
    void HideIcons();
    void ChangeGame1();
    void ChangeGame2();
    void ChangeGame3();
    void ChangeGame4();
    void ChangeGame5();
    void EnableDisableImages(std::int32_t EnableIndex);
    void ShowGame();

    // The timed call behind every rotation step; runs the step that was due unless a `showIcons` since
    // then restarted the rotation.
    void NextRotationStep();

    // Entry point for scene buttons and scenarios: starts the task of the same name.
    void startReadDataFromURL();

private:
    void rotationStep(int game);

    struct PendingStep {
        int game;
        std::uint64_t rotation;
    };
    // Timed steps fire in the order they were scheduled (all wait 4 s), so a queue pairs each timed call
    // with the step it stands for.
    std::deque<PendingStep> pending_;
    std::uint64_t rotation_ = 0;
};

}
