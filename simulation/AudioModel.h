#pragma once
// The rules of the game's sound around an ad as a model. Every app run starts at full volume with the audio
// playing. AppLovin's texts reach the components of its receiver object: the AppLovin component mutes the
// master volume when an interstitial is displayed or a video begins and restores it when the ad is hidden,
// the video stops or a reward text with a decimal amount arrives; the listener beside it on that object, when
// the scene places one, pauses and resumes the audio at the same texts (a reward resumes it only with its
// currency as well). The Chartboost listener, while enabled, pauses the audio when an interstitial is
// displayed and resumes it when it is dismissed or closed. No other network touches the sound, and an ad
// that fails to show changes nothing.
//
// The model learns the texts from the SDK events the simulated networks record ("opened", "video began",
// "video stopped", "reward" with its amount and currency, "closed") and what the game did from its "volume"
// and "audio pause" events; after every frame what the game set must be what the texts make it. Which
// components are placed is read from the engine when an event comes.

#include <pitstop/simulation/RuleModel.h>

namespace pitstop {

class AudioModel : public RuleModel {
public:
    AudioModel() : RuleModel("audio") {}

    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_frame(Simulation& sim) override;

private:
    struct Sound {
        bool muted = false;
        bool paused = false;
    };
    void start_run();
    void applovin(Simulation& sim, const TraceEvent& e);
    void chartboost(Simulation& sim, const TraceEvent& e);

    Sound want_;      // what the texts make it
    Sound set_;       // what the game set, as its events say
    std::string why_muted_, why_paused_; // the event behind each wanted value, for the evidence
};

}
