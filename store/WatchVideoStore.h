#pragma once
// The screen on which the player earns coins by watching rewarded videos. Each tier i pays
// `watchVideoReward[i]` coins once `numberOfvideo[i]` videos have been watched for it; the per-tier progress
// lives in the preference store, so it survives restarts.
//
// A tier button calls `WatchVideoBtnClicked(tier)`: Unity Ads' "rewardedVideo" is shown when ready, else an
// AppLovin rewarded video, else nothing. A finished video reaches `Data_GT::RewardedAdWatched`, which comes
// back here through `WatchVideoSuccess` with the tier last chosen. A reward this screen cannot pay (a tier it
// lacks, no GameData yet) is kept pending with its tier; pending rewards are paid, oldest first, by the next
// screen that starts and can pay them, and the others stay pending.
//
// The panel's open, cancel and notice buttons call `BtnClick` with their names ("BtnWatchVideoPannel",
// "btnCancel", "btnErrorOk"). Opening from the main panel stops game time; cancelling back to it restarts
// it. Opened from the gun store (`GlobalConstant::isGunStor`), cancel returns to the gun store.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/ui/Text.h>
#include <pitstop/services/ads/UnityAdsSdk.h>
#include <pitstop/shell/SoundManager.h>

#include <string>
#include <vector>

namespace pitstop {

class PrefStore;

class Registry;

class WatchVideoStore : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr const char* unity_placement = "rewardedVideo";

    // Settings.
    std::vector<int> numberOfvideo;    // videos needed for tier i to pay out
    std::vector<int> watchVideoReward; // coins paid by tier i
    std::vector<Ref<Text>> watchedVideosCountText;
    std::vector<Ref<Text>> TotalWatchVideoText;
    std::vector<Ref<Text>> rewardTextWatchVideo;
    Ref<Text> money;
    ObjectRef videoStore;
    ObjectRef mainPannel;
    ObjectRef gunStore;
    ObjectRef erroPanel;
    Ref<SoundManager> soundmanager; // looked up when the screen starts

    void on_start() override;
    void on_update() override;

    void WatchVideoBtnClicked(int tier);
    void BtnClick(std::string name);
    void HandleShowResult(UnityShowResult result);
    void HandleShowResult(std::string result); // "finished", "skipped" or "failed", for scenarios
    static void report_show_result(Engine& engine, UnityShowResult result);
    void WatchVideoSuccess(int tier);
    void ShowRewardedAd();
    void UpdateWatchedVideosCountText();
    void UpdateTotalWatchedVideosCountText();

private:
    bool valid_tier(int tier, const char* caller) const;
    // What one payment did, for the trace once it is stored.
    struct Credit {
        int tier = 0, watched = 0, coins = 0, balance = 0;
    };
    // Counts the video towards `tier` and pays its reward when due, writing into `store`, a batch the caller
    // commits and then records with `record_credit`; false, with its error line, when this screen cannot pay it.
    bool pay(int tier, const char* caller, PrefStore& store, Credit& credit);
    void record_credit(const Credit& credit);
    void pay_pending_rewards();
    void show_money();
    void click();
#ifdef PITSTOP_PLANTED_FAULTS
    std::vector<int> screen_counts_; // "tier-count-on-screen": the counters as this screen last saw them
#endif
};

}
