#pragma once
// The dispatcher's network orders as a model. Once an app run's dispatcher has applied its stored settings
// (the "orders applied" set-up event), an imposed order is the stored flag and first network of each format
// (a first network stored as anything but exactly "Unity" is AdMob's, and an absent one is Unity's); until
// then, and for every format without an imposed order, requests alternate: banners Unity-then-AdMob, then
// AdMob alone; static and rewarded requests, on one shared counter, AdMob first, then Unity first. A counter
// starts at 0 in every app run and flips with every request that reached a network, whether or not
// anything was shown; a video request that fell back to a static one flips the static counter too.
//
// For every finished dispatcher request the model holds the order it considered to the one the rules give.
// Requests refused before any network (no identifiers, offline) leave the counters alone.

#include <pitstop/simulation/RuleModel.h>

#include <array>

namespace pitstop {

class DispatcherOrderModel : public RuleModel {
public:
    DispatcherOrderModel() : RuleModel("dispatcher orders") {}

    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_request(Simulation& sim, const AdRequest& r) override;

private:
    struct Imposed {
        bool on = false;
        bool unity_first = false;
    };
    void expect_order(const AdRequest& r, std::vector<std::string> want, const char* why);

    Imposed banner_, static_, rewarded_;
    int banner_count_ = 0, static_count_ = 0;
};

}
