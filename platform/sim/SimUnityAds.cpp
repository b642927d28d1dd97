#include <pitstop/platform/sim/SimUnityAds.h>

#include <pitstop/platform/sim/SimEventQueue.h>

namespace pitstop {

namespace {
std::string_view placement_name(std::string_view placement)
{
    return placement.empty() ? SimUnityAds::default_placement : placement;
}
}

void SimUnityAds::initialize(std::string_view game_id, bool test_mode)
{
    counters_.add("init");
    game_id_ = std::string(game_id);
    test_mode_ = test_mode;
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
    return it != settings.ready.end() && it->second;
}

void SimUnityAds::show(std::string_view placement, UnityShowOptions options)
{
    counters_.add("shown." + std::string(placement_name(placement)));
    const bool shows = is_ready(placement);
    const auto result = shows ? settings.result : UnityShowResult::Failed;
    if (shows)
        ++showing_;
    queue_.post(shows ? settings.show_time : 0,
        [this, run = run_, shows, result, callback = std::move(options.resultCallback)] {
            if (run != run_)
                return;
            if (shows)
                --showing_;
            if (callback)
                callback(result);
        });
}

std::optional<long long> SimUnityAds::counter(std::string_view name) const
{
    if (name == "init" || (name.starts_with("shown.") && name.size() > 6))
        return counters_.get(name);
    return std::nullopt;
}

void SimUnityAds::app_restarted()
{
    ++run_;
    initialized_ = false;
    answering_ = false;
    showing_ = 0;
    game_id_.clear();
    test_mode_ = false;
}

}
