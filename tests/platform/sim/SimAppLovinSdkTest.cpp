/*
 * Drives the simulated AppLovin SDK one frame at a time and compares the event texts it sends with
 * an expected sequence. An event goes from the SDK to the engine object whose name was registered,
 * and from there into the Receiver components on it, which append to the world's shared seen list
 * that joined() turns into one string. A frame is 0.1 s, so latencies and show times are counted
 * in frames. The object and its registration have to exist before the events a test wants to see.
 */
#include "SimSdkTestSupport.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

// A receiver component: records every event text with its tag.
class Receiver : public Component {
public:
    // Borrowed from the world, not owned; while it is null, events are dropped.
    std::vector<std::string>* out = nullptr;
    std::string tag;
    void onAppLovinEventReceived(std::string text)
    {
        if (out)
            out->push_back(tag + ":" + text);
    }
};

// A component on the receiver object without the operation.
class Bystander : public Component {};

struct LovinWorld : SdkWorld {
    SimAppLovin& sdk = ads.sim_applovin();
    LovinWorld()
    {
        // Binds the method under the name the SDK sends to. Bystander is registered without any
        // operation, so an event has to pass over it and still reach the Receivers beside it.
        TypeBuilder<Receiver>(registry, "Receiver").op("onAppLovinEventReceived", &Receiver::onAppLovinEventReceived);
        TypeBuilder<Bystander>(registry, "Bystander");
    }
    GameObject& receiver_object(const std::string& name, std::vector<std::string> tags)
    {
        auto& o = engine->create_object(name);
        // Each tag adds a Receiver and then a Bystander, so the tags a and b give four components
        // and one event is recorded twice, in tag order.
        for (auto& t : tags) {
            auto& r = o.add_component<Receiver>();
            r.out = &seen;
            r.tag = t;
            o.add_component<Bystander>();
        }
        return o;
    }
};

TEST(SimAppLovin, EventsReachEveryReceiverComponentOfTheRegisteredObject)
{
    LovinWorld w;
    w.receiver_object("Lovin", { "a", "b" });
    w.receiver_object("Other", { "other" });
    w.sdk.set_event_receiver("Lovin");
    EXPECT_TRUE(w.ads.event_command(std::vector<std::string> { "applovin", "LOADEDINTER" }));
    EXPECT_EQ(w.joined(), "a:LOADEDINTER b:LOADEDINTER");

    w.seen.clear();
    w.sdk.set_event_receiver("Other");
    w.sdk.send_now("VIDEOBEGAN");
    w.sdk.set_event_receiver("Nobody"); // no such object: the event goes nowhere
    w.sdk.send_now("VIDEOBEGAN");
    EXPECT_EQ(w.joined(), "other:VIDEOBEGAN");
}

TEST(SimAppLovin, PreloadsAndLoadsReportAsTheSdkDoes)
{
    struct Case {
        bool interstitial_fill, rewarded_fill;
        const char* events;
    };
    // A filled rewarded load sends no event and shows only in is_rewarded_interstitial_ready(),
    // while an unfilled one sends the same LOADFAILED as an interstitial. Both filled therefore
    // gives one event, neither filled gives two.
    for (auto c : { Case { true, true, "r:LOADEDINTER" }, Case { false, true, "r:LOADFAILED" },
             Case { true, false, "r:LOADEDINTER r:LOADFAILED" }, Case { false, false, "r:LOADFAILED r:LOADFAILED" } }) {
        SCOPED_TRACE(c.events);
        LovinWorld w;
        w.receiver_object("Lovin", { "r" });
        w.sdk.set_event_receiver("Lovin");
        w.sdk.settings.interstitial_fill = c.interstitial_fill;
        w.sdk.settings.rewarded_fill = c.rewarded_fill;
        w.sdk.settings.latency = 0.2;
        w.sdk.preload_interstitial();
        w.sdk.load_rewarded_interstitial();
        // These 0.3 s already exceed the 0.2 s latency, so only the missing initialisation holds
        // the loads back, and one frame after initialize() is enough for both.
        w.frames(3);
        EXPECT_TRUE(w.seen.empty()) << "loads wait for initialisation";
        EXPECT_FALSE(w.sdk.has_preloaded_interstitial());
        w.sdk.initialize();
        w.frames(1);
        EXPECT_EQ(w.joined(), c.events);
        EXPECT_EQ(w.sdk.has_preloaded_interstitial(), c.interstitial_fill);
        EXPECT_EQ(w.sdk.is_rewarded_interstitial_ready(), c.rewarded_fill);
    }
}

TEST(SimAppLovin, ShownAdsSendTheirEventsInOrderAndKeepRealTime)
{
    LovinWorld w;
    w.receiver_object("Lovin", { "r" });
    w.sdk.set_event_receiver("Lovin");
    w.sdk.settings.interstitial_fill = true;
    w.sdk.settings.rewarded_fill = true;
    w.sdk.settings.reward_amount = "25";
    w.sdk.settings.reward_currency = "gold";
    w.sdk.settings.show_time = 0.5;
    w.sdk.initialize();
    w.sdk.preload_interstitial();
    w.sdk.load_rewarded_interstitial();
    w.frames(1);
    w.seen.clear();
    // Scaled time now stands still, so the 0.5 s shows below can end only if they are timed by the
    // unscaled clock.
    w.engine->set_time_scale(0);

    w.sdk.show_interstitial();
    EXPECT_FALSE(w.sdk.has_preloaded_interstitial());
    w.frames(1);
    EXPECT_EQ(w.joined(), "r:DISPLAYEDINTER");
    // Six frames after the show call make 0.6 s, past the show time of 0.5 s.
    w.frames(5);
    EXPECT_EQ(w.joined(), "r:DISPLAYEDINTER r:HIDDENINTER");

    w.seen.clear();
    w.sdk.show_rewarded_interstitial();
    EXPECT_FALSE(w.sdk.is_rewarded_interstitial_ready());
    w.frames(1);
    EXPECT_EQ(w.joined(), "r:DISPLAYEDINTER r:VIDEOBEGAN");
    w.frames(5);
    EXPECT_EQ(w.joined(),
        "r:DISPLAYEDINTER r:VIDEOBEGAN r:VIDEOSTOPPED r:REWARDAPPROVEDINFO|25|gold r:HIDDENINTER");

    w.seen.clear();
    w.sdk.show_interstitial(); // nothing preloaded
    w.sdk.show_rewarded_interstitial();
    w.frames(3);
    EXPECT_TRUE(w.seen.empty());
    // The counters count show calls, not ads displayed: the call with nothing preloaded sent no
    // event but still brings each to 2.
    EXPECT_EQ(*w.sdk.counter("interstitial.shown"), 2);
    EXPECT_EQ(*w.sdk.counter("rewarded.shown"), 2);
}

TEST(SimAppLovin, BannerShowsAtTheGivenPositionUntilHidden)
{
    LovinWorld w;
    w.sdk.show_banner(AppLovinSdk::CENTER, AppLovinSdk::BOTTOM);
    EXPECT_TRUE(w.sdk.banner_on_screen());
    EXPECT_EQ(w.sdk.banner_x(), -10000);
    EXPECT_EQ(w.sdk.banner_y(), -50000);
    w.sdk.hide_banner();
    EXPECT_FALSE(w.sdk.banner_on_screen());
    EXPECT_EQ(*w.sdk.counter("banner.shown"), 1);
    EXPECT_EQ(*w.sdk.counter("banner.hidden"), 1);
}

TEST(SimAppLovin, RestartForgetsTheReceiverAndWhatWasShowing)
{
    LovinWorld w;
    w.receiver_object("Lovin", { "r" });
    w.sdk.set_event_receiver("Lovin");
    w.sdk.settings.interstitial_fill = true;
    w.sdk.settings.show_time = 1;
    w.sdk.initialize();
    w.sdk.preload_interstitial();
    w.frames(1);
    w.sdk.show_interstitial();
    // Comes before the frame that would send DISPLAYEDINTER. The 20 frames below last 2 s, longer
    // than the 1 s show, so a leftover event would have had time to arrive, even at the new object
    // of the same name.
    w.restart();
    w.receiver_object("Lovin", { "new" });
    w.frames(20);
    EXPECT_EQ(w.joined(), "r:LOADEDINTER");
    EXPECT_TRUE(w.sdk.receiver().empty());
    EXPECT_FALSE(w.sdk.initialized());
    // Counters outlive the restart, although the initialised state does not.
    EXPECT_EQ(*w.sdk.counter("init"), 1);
}

}
