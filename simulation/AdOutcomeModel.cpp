/*
 * Judges a finished ad request against a table of network orders kept here, so a request that
 * recorded a wrong order is still caught. The request is looked up by system and label, then the
 * table's networks are walked in turn, and the world's answer to the first question put to each is
 * weighed against the network shown in the end. The walk stops at its first verdict, so one
 * request gives at most one failure.
 */
#include <pitstop/simulation/AdOutcomeModel.h>

#include <algorithm>
#include <array>

namespace pitstop {

namespace {

struct FixedOrder {
    AdSystem system;
    std::string_view label;
    std::array<std::string_view, 3> order; // empty words past the end
};

// The label alone is no key: "ShowRewardedAd" stands under both Store and Direct, so a lookup has
// to match the system as well.
constexpr std::array<FixedOrder, 10> fixed_orders { {
    { AdSystem::Placement, "MainMenu", { "chartboost", "admob", "" } },
    { AdSystem::Placement, "Selection", { "chartboost", "admob", "" } },
    { AdSystem::Placement, "Pause", { "unity", "applovin", "admob" } },
    { AdSystem::Store, "ShowRewardedAd", { "unity", "applovin", "" } },
    // The direct commands, each a network of its own (or two, for the rewarded command).
    { AdSystem::Direct, "AdMobInterstitial", { "admob", "", "" } },
    { AdSystem::Direct, "ShowAppLovin", { "applovin", "", "" } },
    { AdSystem::Direct, "ShowAppLovinRewarded", { "applovin", "", "" } },
    { AdSystem::Direct, "ShowUnity", { "unity", "", "" } },
    { AdSystem::Direct, "ShowUnityRewardedAd", { "unity", "", "" } },
    { AdSystem::Direct, "ShowRewardedAd", { "unity", "applovin", "" } },
} };

// The fixed order of a request's placement or store, whatever order the request itself recorded.
const FixedOrder* fixed_order_of(const AdRequest& r)
{
    auto it = std::find_if(fixed_orders.begin(), fixed_orders.end(),
        [&](const FixedOrder& f) { return f.system == r.system && f.label == r.label; });
    return it == fixed_orders.end() ? nullptr : &*it;
}

const TraceStep* first_question(const AdRequest& r, AdNetwork network)
{
    // Steps whose text does not end in a question mark are passed over, and the earliest match
    // wins, so a network asked twice is judged by its first answer. Null means it was never asked.
    for (const auto& s : r.steps)
        if (s.network == network && s.question.ends_with('?'))
            return &s;
    return nullptr;
}

std::string order_text(const AdRequest& r)
{
    std::string s;
    for (const auto& word : r.order)
        s += (s.empty() ? "" : " ") + word;
    return "[" + s + "]";
}

}

void AdOutcomeModel::on_request(Simulation&, const AdRequest& r)
{
    const auto* fixed = fixed_order_of(r);
    // A request that ended for another reason, such as "held back", tells nothing about its order,
    // so only a show or "nobody ready" is judged.
    if (!fixed || calls_.made(r.start) || (!r.shown_by && r.why_none != "nobody ready"))
        return;
    const std::string what = r.label + " request " + std::to_string(r.id) + " " + order_text(r) + " ";
    const std::string outcome = r.shown_by ? "showed " + std::string(network_word(*r.shown_by)) : "showed nothing";
    for (const auto& word : fixed->order) {
        if (word.empty())
            break;
        auto network = network_from_word(word);
        if (!network)
            return;
        const auto* asked = first_question(r, *network);
        // Getting here means no earlier network broke the rules. For a Pause request that showed
        // applovin, unity must have been asked with a world answer other than "yes"; then applovin
        // matches and admob is not looked at.
        if (r.shown_by == network) {
            if (asked && asked->world == "no")
                fail(what + "showed " + std::string(word) + ", which was not ready when asked");
            return;
        }
        if (!asked) {
            if (*network == AdNetwork::Chartboost)
                continue; // asked only while the promotion is on
            return fail(what + outcome + " without asking " + std::string(word));
        }
        // Only a plain "yes" counts against the request; a question the world could not answer
        // lets the walk go on.
        if (asked->world == "yes")
            return fail(what + outcome + "; " + std::string(word) + " was ready when asked (it answered \"" + asked->answer + "\")");
    }
    // Reached when the network shown is not in the table's order, such as a Pause request that
    // showed chartboost after its three networks were passed.
    if (r.shown_by)
        fail(what + outcome + ", which the " + r.label + " order does not hold");
}

}
