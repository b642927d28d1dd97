#pragma once
// The rules of the networks' identifiers as a model: each SDK is set up with the id the rules give it. The
// placement system's configuration component hands over the ids its scene authors entered: AppLovin's SDK
// key, Chartboost's app id and signature, AdMob's app id and Unity's game id. The dispatcher sets up AdMob
// and Unity with the ids stored from the ad configuration, or, with none stored, AdMob's test app id and a
// default Unity game id of seven digits. So an AppLovin or Chartboost set-up carries the configured ids, and
// an AdMob or Unity one either the configured id or the stored one (the default when nothing is stored, or
// what is stored is not UTF-8); a further Unity adapter set up by hand gives its own scene's game id.
//
// What it learns from: the set-up events ("initialised", "ids"), the configuration component's settings as
// the scene gave them, and the stored ids, read by the model itself when the event comes.

#include <pitstop/simulation/RuleModel.h>

#include <set>

namespace pitstop {

class NetworkIdsModel : public RuleModel {
public:
    NetworkIdsModel() : RuleModel("network ids") {}

    void on_event(Simulation& sim, const TraceEvent& e) override;

private:
    void expect(const TraceEvent& e, std::string_view arg, const std::vector<std::string>& allowed, std::string rule);

    SceneSettings configured_ { "AdsIds_GT",
        { "applovinSdkKey", "chartboostId", "chartboostSignature", "adAppId", "unityAdsId" } };
    std::set<std::string> adapter_ids_; // every game id a placed Unity adapter of the dispatcher's was seen with
};

}
