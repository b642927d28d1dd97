/*
 * Plays the part of an ad SDK without leaving the process. Calling initialize posts a callback
 * that switches answering on, is_ready combines that switch with the scenario's settings, and show
 * fixes its outcome at once but delivers it later through the same event queue. Each posted
 * callback carries the run number it was posted in and does nothing once app_restarted has moved
 * that number on.
 */
#include <pitstop/platform/sim/SimUnityAds.h>

#include <pitstop/platform/sim/SimEventQueue.h>

namespace pitstop {

namespace {
std::string_view placement_name(std::string_view placement)
{
    // The result views either the constant or the caller's own text, so it must not outlive the
    // argument.
    return placement.empty() ? SimUnityAds::default_placement : placement;
}

// The ad format a placement stands for, as the trace counts them.
std::string format_of(std::string_view placement)
{
    if (placement == "rewardedVideo")
        return "rewarded";
    if (placement == "video" || placement == "banner")
        return std::string(placement);
    // Everything else lands here, including "default" and names the scenario makes up.
    return "interstitial";
}

const char* result_word(UnityShowResult result)
{
    switch (result) {
    case UnityShowResult::Finished: return "finished";
    case UnityShowResult::Skipped: return "skipped";
    case UnityShowResult::Failed: break;
    }
    return "failed";
}
}

void SimUnityAds::initialize(std::string_view game_id, bool test_mode)
{
    counters_.add("init");
    game_id_ = std::string(game_id);
    test_mode_ = test_mode;
    queue_.record(TraceKind::Setup, AdNetwork::Unity, 0, "initialised",
        { { "game id", game_id_ }, { "test mode", test_mode ? "true" : "false" } });
    // A repeated call still counts, is traced and replaces the game id and test mode, but posts no
    // second callback.
    if (initialized_)
        return;
    initialized_ = true;
    queue_.post(settings.latency, [this, run = run_] {
        if (run == run_)
            answering_ = true;
    });
}

bool SimUnityAds::is_ready(std::string_view placement) const
{
    if (!answering_)
        return false;
    auto it = settings.ready.find(placement_name(placement));
    // A placement the scenario never set counts as unready.
    return it != settings.ready.end() && it->second;
}

void SimUnityAds::show(std::string_view placement, UnityShowOptions options)
{
    counters_.add("shown." + std::string(placement_name(placement)));
    const bool shows = is_ready(placement);
    const auto result = shows ? settings.result : UnityShowResult::Failed;
    // Raised only for a real show and lowered in its callback, so is_showing holds for the whole
    // show time.
    if (shows)
        ++showing_;
    const int request = queue_.request_for(AdNetwork::Unity);
    auto format = format_of(placement_name(placement));
    if (shows)
        queue_.record(TraceKind::Sdk, AdNetwork::Unity, request, "opened", { { "format", format } });
    const bool twice = shows && settings.callbacks == SdkCallbacks::ResultTwice;
    queue_.post(shows ? settings.show_time : 0,
        [this, run = run_, shows, result, request, format, twice, callback = std::move(options.resultCallback)] {
            // After a restart showing_ is already 0, so a late callback lowering it would leave it
            // at -1.
            if (run != run_)
                return;
            if (shows)
                --showing_;
            if (!shows) {
                queue_.record(TraceKind::Sdk, AdNetwork::Unity, request, "failed to show",
                    { { "format", format }, { "reason", "not ready" } });
            } else {
                // The reward is traced before the close, and only for a finished "rewardedVideo";
                // a skipped one traces the close alone.
                if (result == UnityShowResult::Finished && format == "rewarded")
                    queue_.record(TraceKind::Sdk, AdNetwork::Unity, request, "reward", { { "format", format } });
                queue_.record(TraceKind::Sdk, AdNetwork::Unity, request, "closed",
                    { { "format", format }, { "result", result_word(result) } });
            }
            if (callback)
                callback(result);
            // The network approved one video; its result callback comes once more.
            if (twice)
                queue_.post(0, [this, run, request, format, result, callback] {
                    if (run != run_)
                        return;
                    queue_.record(TraceKind::Sdk, AdNetwork::Unity, request, "closed",
                        { { "format", format }, { "result", result_word(result) } });
                    if (callback)
                        callback(result);
                });
        });
}

std::optional<long long> SimUnityAds::counter(std::string_view name) const
{
    // "shown." is six characters, so the bare prefix names no counter while "shown.default" does.
    if (name == "init" || (name.starts_with("shown.") && name.size() > 6))
        return counters_.get(name);
    return std::nullopt;
}

void SimUnityAds::app_restarted()
{
    // Settings and counters are left alone, so they carry over into the next run.
    ++run_;
    initialized_ = false;
    answering_ = false;
    showing_ = 0;
    game_id_.clear();
    test_mode_ = false;
}

}
