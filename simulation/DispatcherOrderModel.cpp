/*
 * Judges the network order of dispatcher requests from two sources: the preferences read when the
 * stored orders are applied, and two counters kept here. on_event clears or loads that state;
 * on_request picks the expected list from it, compares, and flips the counter the request used.
 * Each expectation rests on the counter the request before it left, so requests have to arrive in
 * the order they were made, and each must move its counter once at most.
 */
#include <pitstop/simulation/DispatcherOrderModel.h>

#include <pitstop/services/PrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>

namespace pitstop {

namespace {

std::string words(const std::vector<std::string>& list)
{
    std::string s;
    for (const auto& w : list)
        s += (s.empty() ? "" : " ") + w;
    return "[" + s + "]";
}

// The networks a nested static attempt of a video request asked, in order (its interstitial questions).
std::vector<std::string> static_attempt(const AdRequest& r)
{
    std::vector<std::string> asked;
    // The question mark tells a question from the other steps recorded for an interstitial, so
    // each network appears here only for being asked.
    for (const auto& s : r.steps)
        if (s.format == "interstitial" && s.question.ends_with('?'))
            asked.emplace_back(network_word(s.network));
    return asked;
}

}

void DispatcherOrderModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run && (e.name == "app start" || e.name == "restart")) {
        banner_ = static_ = rewarded_ = {};
        banner_count_ = static_count_ = 0;
        return;
    }
    if (e.kind != TraceKind::Setup || e.name != "orders applied")
        return;
    const auto& prefs = sim.prefs();
    auto read = [&](std::string_view flag, std::string_view first) {
        // The comparison is exact: a flag of 1 with "unity" in lower case gives on = true and
        // unity_first = false.
        return Imposed { prefs.get_int(flag, 0) != 0, prefs.get_string(first, "Unity") == "Unity" };
    };
    // The banner's first network is stored under VideoAdPeriority; the key table in DocumentsModel
    // fills that key from the member BannerAdPeriority.
    banner_ = read("isBannerAdPeriorityMatters", "VideoAdPeriority");
    static_ = read("isStaticAdPeriorityMatters", "StaticAdPeriority");
    rewarded_ = read("isRewardedAdPeriorityMatters", "RewardedAdPeriority");
}

void DispatcherOrderModel::expect_order(const AdRequest& r, std::vector<std::string> want, const char* why)
{
    if (r.order != want)
        fail(r.label + " request " + std::to_string(r.id) + " considered " + words(r.order) + "; " + why + " give "
            + words(want));
}

void DispatcherOrderModel::on_request(Simulation&, const AdRequest& r)
{
    if (r.system != AdSystem::Server || r.order.empty())
        return; // refused before any network: no counter moves
    const std::vector<std::string> admob_first { "admob", "unity" }, unity_first { "unity", "admob" };
    if (r.label == "ShowBannerAd") {
        // An imposed order returns before the flip, so the counter keeps its value. With AdMob
        // first the banner list is AdMob alone, while static and rewarded requests keep Unity as
        // second.
        if (banner_.on)
            return expect_order(r, banner_.unity_first ? unity_first : std::vector<std::string> { "admob" },
                "the imposed banner order makes it");
        expect_order(r, banner_count_ == 0 ? unity_first : std::vector<std::string> { "admob" },
            banner_count_ == 0 ? "banner counter 0 makes it" : "banner counter 1 makes it");
        // Flipped whatever the comparison found: from counter 0, three banners expect [unity
        // admob], [admob], [unity admob].
        banner_count_ = 1 - banner_count_;
    } else if (r.label == "ShowStaticAd") {
        if (static_.on)
            return expect_order(r, static_.unity_first ? unity_first : admob_first, "the imposed static order makes it");
        expect_order(r, static_count_ == 0 ? admob_first : unity_first,
            static_count_ == 0 ? "static counter 0 makes it" : "static counter 1 makes it");
        static_count_ = 1 - static_count_;
    } else if (r.label == "ShowRewardedAd") {
        if (rewarded_.on)
            return expect_order(r, rewarded_.unity_first ? unity_first : admob_first,
                "the imposed rewarded order makes it");
        expect_order(r, static_count_ == 0 ? admob_first : unity_first,
            static_count_ == 0 ? "static counter 0 makes it" : "static counter 1 makes it");
        static_count_ = 1 - static_count_; // written after the attempt, whatever its fall-backs did
    } else if (r.label == "ShowVideoAd") {
        // The request's own order is not compared for a video; only the network its static attempt
        // asked first is.
        auto asked = static_attempt(r);
        if (asked.empty())
            return; // Unity's video was shown: no static attempt
        if (!static_.on) {
            const auto& want = static_count_ == 0 ? admob_first : unity_first;
            if (asked.front() != want.front())
                fail("the static attempt of " + r.label + " request " + std::to_string(r.id) + " asked " + asked.front()
                    + " first; static counter " + std::to_string(static_count_) + " makes it " + want.front());
            static_count_ = 1 - static_count_;
        }
    }
}

}
