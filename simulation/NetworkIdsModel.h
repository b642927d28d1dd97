#pragma once
// The rules of the networks' identifiers as a model: each SDK is set up with the id the rules give it. The
// placement system's configuration component hands over the ids its scene authors entered: AppLovin's SDK
// key, Chartboost's app id and signature, AdMob's app id and Unity's game id. The dispatcher sets up AdMob
// and Unity with the ids stored from the ad configuration, or, with none stored, AdMob's test app id and a
// default Unity game id of seven digits. So an AppLovin or Chartboost set-up carries the configured ids, and
// an AdMob or Unity one either the configured id or the stored one (the default when nothing is stored, or
// what is stored is not UTF-8); a further Unity adapter set up by hand gives its own scene's game id.
//
// AdMob's ad units follow the same two sources. The placement system makes its banner and interstitial with
// the units a configuration component handed over (empty while none was created in the app run); the
// dispatcher's adapter makes its banner and interstitial and loads the rewarded video with the units read
// from the store when the dispatcher applied its settings ("AdmobBannerAdIds", "AdmobInsterstitialAdIds",
// "AdmobRewardedAdIds", each AdMob's test unit of its format when absent or not UTF-8), and keeps them for the
// app run whatever the store holds later. The trace does not say which system made a banner or an
// interstitial, so such a unit may be any of the app run's configured or applied units of its format; only
// the dispatcher loads a rewarded video, so its unit is one the dispatcher applied.
//
// What it learns from: the set-up events ("initialised", "ids", "ad unit", "orders applied"), app starts,
// restarts and scene loads, the configuration component's settings as the scene gave them, and the stored
// ids, read by the model itself when the event comes.

#include <pitstop/simulation/RuleModel.h>

#include <map>
#include <set>

namespace pitstop {

class NetworkIdsModel : public RuleModel {
public:
    NetworkIdsModel() : RuleModel("network ids") {}

    void on_event(Simulation& sim, const TraceEvent& e) override;

private:
    void expect(const TraceEvent& e, std::string_view arg, const std::vector<std::string>& allowed, std::string rule);
    void look_at_placement(const Engine& engine);
    void apply_stored_units(const PrefStore& store);
    void judge_ad_unit(const TraceEvent& e);

    SceneSettings configured_ { "AdsIds_GT",
        { "applovinSdkKey", "chartboostId", "chartboostSignature", "adAppId", "unityAdsId" } };
    std::set<std::string> adapter_ids_; // every game id a placed Unity adapter of the dispatcher's was seen with
    // The ad units AdMob may be given in this app run, by format.
    std::map<std::string, std::set<std::string>, std::less<>> units_;
    bool placement_adapter_ = false; // an AdMob_GT was placed in this app run
    bool configured_in_run_ = false; // a configuration component was placed in this app run
};

}
