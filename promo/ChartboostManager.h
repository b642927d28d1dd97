#pragma once
// The studio's own full-screen promotion (no ad network is involved): a picture with an install button
// (`GoToPlayStore`) and a close button (`CloseChartBoost`). The document at `serverlink` names the first
// game's package id: any other app promotes the first game, the first game promotes the second. The
// promotion shows by itself once its picture has been downloaded after start.
//
// A failed picture download is retried after a pause that doubles from 1 s up to 60 s (game time), for as
// long as the internet is reachable. Main thread only.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/Task.h>
#include <pitstop/engine/Forward.h>

#include <string>

namespace pitstop {

class ChartboostManager : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr double kFirstRetryPause = 1;
    static constexpr double kLongestRetryPause = 60;

    // Settings.
    std::string serverlink;
    std::string ChartboostImageLink;
    std::string ChartboostSecondImageLink;
    Ref<RawImage> ChartboostImage;
    ObjectRef ChartboostBg;

    // State.
    std::string GameURL;
    bool isImageDownloaded = false;
    bool firstChartboostImageFlag = true;
    double retryPause = kFirstRetryPause; // the pause before the next retry of a failed picture download

    void on_start() override;

    Task<> ReadDataFromURL();
    Task<> DownloadChartBoostImage();
    void showchartBoost();
    void GoToPlayStore();
    void CloseChartBoost();

    // Entry points for scene buttons and scenarios: each starts the task of the same name.
    void startReadDataFromURL();
    void startDownloadChartBoostImage();
};

}
