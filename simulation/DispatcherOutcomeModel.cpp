/*
 * Walks the questions a dispatcher request asked alongside the tries its label calls for, and
 * fails at the first point where the two part. on_event follows whether the run is set up and
 * marks the adapter flags stale, on_frame reads those flags from the engine, and on_request
 * combines both with a Chain built from the request's order. The flags change only in on_frame, so
 * a request handed over between a restart and the next frame is still judged by the adapters seen
 * before it.
 */
#include <pitstop/simulation/DispatcherOutcomeModel.h>

#include <pitstop/simulation/Simulation.h>

#include <optional>
#include <string>
#include <vector>

namespace pitstop {

namespace {

struct Try {
    AdNetwork network;
    const char* format;
};

std::string try_text(const Try& t) { return std::string(network_word(t.network)) + " " + t.format; }

std::string step_text(const TraceStep& s) { return std::string(network_word(s.network)) + " " + s.format; }

// The chain's tries, a stage at a time; nullopt once the chain has no more.
class Chain {
public:
    // Queues the tries known from the start. A rewarded request with order [admob unity] gets
    // admob rewarded, unity rewarded, unity video, and later the two interstitials; words that
    // name no network are skipped.
    Chain(const AdRequest& r)
    {
        auto order = [&](const char* format) {
            for (const auto& word : r.order)
                if (auto n = network_from_word(word))
                    tries_.push_back({ *n, format });
        };
        if (r.label == "ShowStaticAd") {
            order("interstitial");
        } else if (r.label == "ShowVideoAd") {
            video();
        } else if (r.label == "ShowRewardedAd") {
            order("rewarded");
            video();
        }
    }
    // The next try, given the network the next question asks (a fall-back's static attempt takes the order
    // its first question shows).
    std::optional<Try> next(std::optional<AdNetwork> asked)
    {
        // The fixed tries go first. The static pair is added only when they are used up, because
        // its order is known only from the question asked at that point.
        if (at_ < tries_.size())
            return tries_[at_++];
        if (!static_left_)
            return std::nullopt;
        // Cleared before the pair is added, so the fall-back happens once and the chain then ends.
        static_left_ = false;
        // With no question left AdMob counts as first.
        const AdNetwork first = asked == AdNetwork::Unity ? AdNetwork::Unity : AdNetwork::AdMob;
        tries_.push_back({ first, "interstitial" });
        tries_.push_back({ first == AdNetwork::Unity ? AdNetwork::AdMob : AdNetwork::Unity, "interstitial" });
        return tries_[at_++];
    }

private:
    void video()
    {
        // This try is Unity's whatever the request's order says.
        tries_.push_back({ AdNetwork::Unity, "video" });
        static_left_ = true;
    }

    std::vector<Try> tries_;
    std::size_t at_ = 0;
    bool static_left_ = false;
};

}

void DispatcherOutcomeModel::on_event(Simulation&, const TraceEvent& e)
{
    calls_.on_event(e);
    // A scene load only makes the adapters be read again; set_up_ survives it and falls back to
    // false with a new app run.
    if (e.kind == TraceKind::Run && (e.name == "app start" || e.name == "restart" || e.name == "scene load"))
        adapters_stale_ = true;
    if (e.kind == TraceKind::Run && (e.name == "app start" || e.name == "restart"))
        set_up_ = false;
    else if (e.kind == TraceKind::Setup && e.name == "orders applied")
        set_up_ = true;
}

void DispatcherOutcomeModel::on_frame(Simulation& sim)
{
    // Read again only when scenes changed: a walk over every placed object is the costliest read.
    if (!adapters_stale_)
        return;
    adapters_stale_ = false;
    const auto given = [&](const char* field) {
        // A missing component and a null reference both count as an adapter not given.
        auto ref = scene_setting(sim.engine(), "AdsCallingManager", field);
        return ref && !ref->is_null();
    };
    admob_given_ = given("admobAdsManager");
    unity_given_ = given("unityAdsManger");
}

void DispatcherOutcomeModel::on_request(Simulation&, const AdRequest& r)
{
    // A request that showed nothing is judged only when its reason is "nobody ready" or "not set
    // up"; with another reason it is left alone.
    if (r.system != AdSystem::Server || r.order.empty() || !set_up_ || calls_.made(r.start)
        || (!r.shown_by && r.why_none != "nobody ready" && r.why_none != "not set up"))
        return;
    const std::string what = r.label + " request " + std::to_string(r.id) + " ";
    const auto asked = questions(r);
    // A network whose adapter the scene did not give the dispatcher is never tried.
    const auto adapter = [&](AdNetwork n) { return n == AdNetwork::Unity ? unity_given_ : admob_given_; };

    if (r.label == "ShowBannerAd") {
        // Unity Ads is asked only when the order starts with it; AdMob's banner is shown without a question.
        const bool unity_first = r.order.front() == "unity" && adapter(AdNetwork::Unity);
        if (unity_first && (asked.empty() || asked[0]->network != AdNetwork::Unity))
            return fail(what + "did not ask unity for its banner, first in its order");
        if (asked.size() > (unity_first ? 1u : 0u))
            return fail(what + "asked " + step_text(*asked.back()) + "; a banner asks only unity, and only when it comes first");
        // asked[0] exists whenever unity_first holds, since the check above has already returned
        // on an empty list.
        const bool unity_ready = unity_first && found_ready(*asked[0]);
        const auto want = unity_ready ? AdNetwork::Unity : AdNetwork::AdMob;
        // Without a ready Unity banner and without an AdMob adapter there is nothing to show, so
        // any shown network is wrong.
        if (!unity_ready && !adapter(AdNetwork::AdMob)) {
            if (r.shown_by)
                fail(what + "showed " + std::string(network_word(*r.shown_by)) + " with no banner to show");
            return;
        }
        // Only a wrong network fails here; a banner request that showed nothing passes.
        if (r.shown_by && *r.shown_by != want)
            fail(what + "showed " + std::string(network_word(*r.shown_by)) + "; the rules show " + std::string(network_word(want)));
        return;
    }
    if (r.label != "ShowStaticAd" && r.label != "ShowVideoAd" && r.label != "ShowRewardedAd")
        return;
    Chain chain(r);
    // Each pass pairs question n with the next due try. For a static request with order [admob
    // unity] where only Unity is ready, pass 0 matches admob and continues, and pass 1 matches
    // unity, which must be the last question and the network shown.
    for (std::size_t n = 0;; ++n) {
        auto due = chain.next(n < asked.size() ? std::optional<AdNetwork>(asked[n]->network) : std::nullopt);
        // Skipping a try leaves n alone, so the same question is held against the next try whose
        // adapter was given.
        while (due && !adapter(due->network))
            due = chain.next(n < asked.size() ? std::optional<AdNetwork>(asked[n]->network) : std::nullopt);
        if (!due) {
            if (n < asked.size())
                return fail(what + "asked " + step_text(*asked[n]) + " after its whole chain found nothing ready");
            if (r.shown_by)
                return fail(what + "showed " + std::string(network_word(*r.shown_by)) + ", which no try found ready");
            return;
        }
        // Tries remain but the questions have run out. A ready answer would have returned earlier,
        // so the request stopped before its chain was done.
        if (n == asked.size())
            return fail(what + (r.shown_by ? "showed " + std::string(network_word(*r.shown_by)) : std::string("showed nothing"))
                + " without trying " + try_text(*due));
        const auto& s = *asked[n];
        if (s.network != due->network || s.format != due->format)
            return fail(what + "asked " + step_text(s) + " where the rules try " + try_text(*due));
        if (!found_ready(s))
            continue;
        // A ready network must end the request: it is the one shown, and no question follows it.
        if (r.shown_by != due->network || n + 1 != asked.size())
            return fail(what + "found " + try_text(*due) + " ready and "
                + (n + 1 != asked.size() ? "went on to ask " + step_text(*asked[n + 1])
                                         : "showed " + std::string(r.shown_by ? network_word(*r.shown_by) : "nothing")));
        return;
    }
}

}
