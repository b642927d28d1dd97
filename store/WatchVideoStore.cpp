#include <pitstop/store/WatchVideoStore.h>

#include <pitstop/base/PlantedFault.h>

#include <pitstop/engine/InRun.h>

#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GameData.h>
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/services/ads/AppLovinSdk.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/services/Trace.h>

#include <pitstop/store/CommitWithHeldRewards.h>
#include <pitstop/store/PrefBatch.h>
#include <pitstop/store/ScreenHelpers.h>
#include <pitstop/engine/Registry.h>

#include <algorithm>
#include <cctype>

namespace pitstop {

namespace {

using store::at;
using store::set_active;
using store::set_text;

}

bool WatchVideoStore::valid_tier(int tier, const char* caller) const
{
    auto tiers = std::min(numberOfvideo.size(), watchVideoReward.size());
    if (tier >= 0 && static_cast<std::size_t>(tier) < tiers)
        return true;
    log_error(std::string(caller) + ": reward tier " + std::to_string(tier) + " is not on this screen");
    return false;
}

void WatchVideoStore::show_money()
{
    if (auto* data = GameData::Instance(engine()))
        set_text(money, std::to_string(data->GetCoins()));
}

void WatchVideoStore::click()
{
    if (auto* s = soundmanager.get())
        s->btnClickSound();
}

void WatchVideoStore::on_start()
{
    UpdateWatchedVideosCountText();
    show_money();
    UpdateTotalWatchedVideosCountText();
    for (std::size_t i = 0; i < watchVideoReward.size(); ++i) {
        if (i < rewardTextWatchVideo.size())
            set_text(rewardTextWatchVideo[i], "$" + std::to_string(watchVideoReward[i]));
        GlobalConstant::get(engine()).isGunStor = false;
    }
    soundmanager = engine().find_component<SoundManager>();

    pay_pending_rewards();
}

void WatchVideoStore::pay_pending_rewards()
{
    auto pending = Data_GT::PendingRewards(engine());
    if (pending.empty())
        return;
    // The payments and the shorter list are written in one batch: a reward leaves the list exactly when its
    // payment is stored, so it is neither lost nor paid twice. Rewards held in memory are on `pending` too,
    // and this batch saves them whether or not it can pay them.
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("pending-reward-dropped")) {
        Data_GT::SetPendingRewards(engine(), {}); // the list cleared as if it had been paid
        return;
    }
#endif
    PrefBatch payment(*services().prefs);
    std::vector<int> unpaid;
    std::vector<Credit> paid;
    for (int tier : pending) {
        Credit credit;
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("pending-paid-by-place"))
            tier = int(paid.size() + unpaid.size()); // the list's position taken for the tier it holds
#endif
        if (pay(tier, "WatchVideoSuccess", payment, credit))
            paid.push_back(credit);
        else
            unpaid.push_back(tier);
    }
    if (paid.empty() && !Data_GT::HasHeldRewards(engine()))
        return;
    Data_GT::SetPendingRewards(payment, engine().log(), unpaid);
    if (!payment.commit()) {
        log_error("Pending rewards could not be paid; they stay for the next visit");
        UpdateWatchedVideosCountText();
        show_money();
        return;
    }
    // Traced only now that the payments are stored: a refused batch pays nothing and keeps every reward.
    Data_GT::HeldRewardsSaved(engine());
    for (const auto& credit : paid) {
        record_event(services().trace, { .kind = TraceKind::Reward, .name = "paid from pending",
            .args = { { "tier", std::to_string(credit.tier) } } });
        record_credit(credit);
    }
}

void WatchVideoStore::on_update() { show_money(); }

void WatchVideoStore::UpdateWatchedVideosCountText()
{
    auto* data = GameData::Instance(engine());
    if (!data)
        return;
    for (std::size_t i = 0; i < watchedVideosCountText.size(); ++i)
        set_text(watchedVideosCountText[i], std::to_string(data->GetWatchedVideo(static_cast<int>(i))));
}

void WatchVideoStore::UpdateTotalWatchedVideosCountText()
{
    for (std::size_t i = 0; i < TotalWatchVideoText.size() && i < numberOfvideo.size(); ++i)
        set_text(TotalWatchVideoText[i], std::to_string(numberOfvideo[i]));
}

void WatchVideoStore::WatchVideoBtnClicked(int tier)
{
    if (!valid_tier(tier, "WatchVideoBtnClicked"))
        return;
    if (engine().reachability() == Reachability::NotReachable) {
        RequestTrace::begin(services().trace, "ShowRewardedAd", AdSystem::Store).none("offline");
        set_active(erroPanel, true);
    } else {
        GlobalConstant::get(engine()).watchVideo = tier;
        ShowRewardedAd();
    }
    click();
}

void WatchVideoStore::ShowRewardedAd()
{
    auto& s = services();
    auto request = RequestTrace::begin(s.trace, "ShowRewardedAd", AdSystem::Store, { "unity", "applovin" });
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("store-asks-applovin-first") && s.applovin
        && request.ask(AdNetwork::AppLovin, "ready?", s.applovin->is_rewarded_interstitial_ready(), "show", "skip", "rewarded")) {
        s.applovin->show_rewarded_interstitial(); // the fall-back tried before the first choice
        request.shown(AdNetwork::AppLovin);
        return;
    }
#endif
    if (s.unity && request.ask(AdNetwork::Unity, "ready?", s.unity->is_ready(unity_placement), "show", "skip", "rewarded")) {
        // The result outlives this screen: a video finished after the player left it still earns its reward
        // (kept as pending until a rewarded-video store opens), for as long as the app runs.
        s.unity->show(unity_placement,
            UnityShowOptions { first_result_only(in_run(engine(), [](Engine& e, UnityShowResult r) { report_show_result(e, r); })) });
        request.shown(AdNetwork::Unity);
        return;
    }
    if (s.applovin && request.ask(AdNetwork::AppLovin, "ready?", s.applovin->is_rewarded_interstitial_ready(), "show", "skip", "rewarded")) {
        s.applovin->show_rewarded_interstitial();
        request.shown(AdNetwork::AppLovin);
    }
    request.none("nobody ready");
}

void WatchVideoStore::HandleShowResult(UnityShowResult result) { report_show_result(engine(), result); }

void WatchVideoStore::report_show_result(Engine& engine, UnityShowResult result)
{
    switch (result) {
    case UnityShowResult::Failed:
        engine.log().error("The ad failed to be shown.");
        break;
    case UnityShowResult::Skipped:
        engine.log().info("The ad was skipped before reaching the end.");
        break;
    case UnityShowResult::Finished:
        Data_GT::RewardedAdWatched(engine);
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("reward-paid-twice"))
            Data_GT::RewardedAdWatched(engine); // the duplicated result event handled as a second reward
#endif
        engine.log().info("The ad was successfully shown.");
        break;
    }
}

void WatchVideoStore::HandleShowResult(std::string result)
{
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    if (result == "failed")
        HandleShowResult(UnityShowResult::Failed);
    else if (result == "skipped")
        HandleShowResult(UnityShowResult::Skipped);
    else if (result == "finished")
        HandleShowResult(UnityShowResult::Finished);
    else
        log_error("HandleShowResult: no show result \"" + result + "\"");
}

void WatchVideoStore::WatchVideoSuccess(int tier)
{
    // The player watched the video: a reward this screen cannot pay waits for one that can. A negative tier
    // is no screen's, so there is nothing to wait for.
    // The count and the coins go in one batch; a payment the store refuses is not reported paid but kept
    // pending, as a reward this screen cannot pay is. Rewards held in memory since the store refused to keep
    // them go with the batch, and this screen pays them at once.
    PrefBatch payment(*services().prefs);
    Credit credit;
    if (pay(tier, "WatchVideoSuccess", payment, credit)) {
        const bool held = Data_GT::HasHeldRewards(engine());
        if (commit_with_held_rewards(engine(), payment)) {
            record_credit(credit);
            if (held)
                pay_pending_rewards();
            return;
        }
        log_error("WatchVideoSuccess: the reward for tier " + std::to_string(tier) + " could not be saved");
        UpdateWatchedVideosCountText();
        show_money();
    }
    if (tier >= 0)
        Data_GT::KeepPendingReward(engine(), tier);
}

bool WatchVideoStore::pay(int tier, const char* caller, PrefStore& store, Credit& credit)
{
    if (!valid_tier(tier, caller))
        return false;
    if (!GameData::Instance(engine())) {
        log_error(std::string(caller) + ": no GameData in the scene");
        return false;
    }
    PlayerPrefsOver player(store, engine().log());
    auto i = static_cast<std::size_t>(tier);
    int watched = saturating_add(player.GetWatchedVideo(tier), 1);
    int needed = numberOfvideo[i];
#ifdef PITSTOP_PLANTED_FAULTS
    if (planted_fault("tier-count-on-screen")) {
        // The counter taken from what this screen counted, not from the store: a restart starts it again.
        screen_counts_.resize(std::max(screen_counts_.size(), i + 1));
        watched = ++screen_counts_[i];
    }
    if (planted_fault("tier-paid-one-early"))
        needed -= 1; // the count compared before it was increased
#endif
    player.SetWatchedVideo(tier, watched);
    int paid = 0;
    if (watched >= needed) {
        player.SetCoins(saturating_add(player.GetCoins(), watchVideoReward[i]));
        player.SetWatchedVideo(tier, 0);
        paid = watchVideoReward[i];
#ifdef PITSTOP_PLANTED_FAULTS
        if (planted_fault("tier-count-on-screen"))
            screen_counts_[i] = 0;
#endif
    }
    credit = Credit { tier, watched, paid, player.GetCoins() };
    if (const auto* label = at(watchedVideosCountText, tier))
        set_text(*label, std::to_string(player.GetWatchedVideo(tier)));
    set_text(money, std::to_string(player.GetCoins()));
    return true;
}

void WatchVideoStore::record_credit(const Credit& c)
{
    record_event(services().trace,
        { .kind = TraceKind::Reward, .name = "credited",
            .args = { { "tier", std::to_string(c.tier) }, { "watched", std::to_string(c.watched) },
                { "coins", std::to_string(c.coins) }, { "balance", std::to_string(c.balance) } } });
}

void WatchVideoStore::BtnClick(std::string name)
{
    auto& flags = GlobalConstant::get(engine());
    if (name == "BtnWatchVideoPannel") {
        engine().set_time_scale(0);
        flags.isPause = true;
        set_active(videoStore, true);
        set_active(mainPannel, false);
        click();
        show_money();
    } else if (name == "btnCancel") {
        if (flags.isGunStor) {
            set_active(videoStore, false);
            set_active(gunStore, true);
        } else {
            flags.isPause = false;
            engine().set_time_scale(1);
            set_active(videoStore, false);
            set_active(mainPannel, true);
        }
        click();
    } else if (name == "btnErrorOk") {
        set_active(erroPanel, false);
        click();
    }
}

void WatchVideoStore::register_type(Registry& r)
{
    TypeBuilder<WatchVideoStore>(r, "WatchVideoStore")
        .field("numberOfvideo", &WatchVideoStore::numberOfvideo)
        .field("watchVideoReward", &WatchVideoStore::watchVideoReward)
        .field("watchedVideosCountText", &WatchVideoStore::watchedVideosCountText)
        .field("TotalWatchVideoText", &WatchVideoStore::TotalWatchVideoText)
        .field("rewardTextWatchVideo", &WatchVideoStore::rewardTextWatchVideo)
        .field("money", &WatchVideoStore::money)
        .field("videoStore", &WatchVideoStore::videoStore)
        .field("mainPannel", &WatchVideoStore::mainPannel)
        .field("gunStore", &WatchVideoStore::gunStore)
        .field("erroPanel", &WatchVideoStore::erroPanel)
        .field("soundmanager", &WatchVideoStore::soundmanager)
        .op("WatchVideoBtnClicked", &WatchVideoStore::WatchVideoBtnClicked)
        .op("BtnClick", &WatchVideoStore::BtnClick)
        .op("HandleShowResult", static_cast<void (WatchVideoStore::*)(std::string)>(&WatchVideoStore::HandleShowResult))
        .op("WatchVideoSuccess", &WatchVideoStore::WatchVideoSuccess)
        .op("ShowRewardedAd", &WatchVideoStore::ShowRewardedAd)
        .op("UpdateWatchedVideosCountText", &WatchVideoStore::UpdateWatchedVideosCountText)
        .op("UpdateTotalWatchedVideosCountText", &WatchVideoStore::UpdateTotalWatchedVideosCountText);
}

}
