/*
 * Checks how coins, cash and rewarded-video payouts are booked through Data_GT and the video
 * screen. A watched ad goes to the active screen; without one it joins a pending list in the
 * preference store, and if that write is refused it is held in memory until a later write is
 * accepted. The next screen to start pays what is waiting. The tests steer this by switching the
 * store's fail flag around single calls and then comparing balances, watch counters and the stored
 * key.
 */
#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/store/Store.h>
#include <pitstop/store/WatchVideoStore.h>
#include "tests/store/StoreTestWorld.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

// A rewarded-video screen with these tiers (videos needed, coins paid), placed, after its first frame.
WatchVideoStore& open_video_screen(StoreWorld& w, std::vector<int> videos, std::vector<int> rewards)
{
    // The tiers are filled in before the object is placed and the first frame runs, because the
    // screen pays waiting rewards when it starts and needs the tiers for that.
    auto& root = w.engine->new_object("Videos");
    auto& screen = root.add_component<WatchVideoStore>();
    screen.numberOfvideo = std::move(videos);
    screen.watchVideoReward = std::move(rewards);
    w.engine->place(root);
    w.frames(1);
    return screen;
}

}

TEST(Bookkeeping, AdditionsSaturateAtTheLimitsOfInt32)
{
    struct Case {
        int balance;
        int amount;
        int expected;
    };
    // The third sum would be 5 above INT_MAX and the fourth 4 below INT_MIN, so both stop at the
    // limit. The last pair lies at both extremes, yet its sum of -1 fits and must come out exact.
    for (auto c : { Case { 120, 50, 170 }, Case { 120, -200, -80 }, Case { INT_MAX - 5, 10, INT_MAX },
             Case { INT_MIN + 1, -5, INT_MIN }, Case { INT_MAX, INT_MIN, -1 } }) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.amount));
        // A fresh world for each case, since logged() searches the whole log and would also find
        // lines of an earlier case.
        StoreWorld w;
        (void)w.prefs.set_int("coins", c.balance);
        (void)w.prefs.set_int("cash", c.balance);
        Data_GT::CoinsAddition(*w.engine, c.amount);
        EXPECT_EQ(w.data->GetCoins(), c.expected);
        // The log names the amount asked for, even where the balance took less of it.
        EXPECT_TRUE(w.logged(std::to_string(c.amount) + " Coins Added", LogLevel::Info));
        Data_GT::CashAddition(*w.engine, c.amount);
        EXPECT_EQ(w.data->GetCash(), c.expected);
        EXPECT_TRUE(w.logged(std::to_string(c.amount) + " Gold Added", LogLevel::Info));
    }
}

TEST(Bookkeeping, PayoutSaturatesInsteadOfWrapping)
{
    StoreWorld w;
    (void)w.prefs.set_int("coins", INT_MAX - 10);
    auto& screen = w.engine->create_object("Videos").add_component<WatchVideoStore>();
    screen.numberOfvideo = { 1 };
    screen.watchVideoReward = { 500 };
    w.frames(1);
    // One video completes the tier, and 500 on top of INT_MAX - 10 would pass the limit by 490.
    screen.WatchVideoSuccess(0);
    EXPECT_EQ(w.data->GetCoins(), INT_MAX);
}

TEST(Bookkeeping, RewardsPendingWhenNoScreenIsActiveArePaidOldestFirstByTheNextScreen)
{
    StoreWorld w;
    Data_GT::RewardedAdWatched(*w.engine); // tier 1, the initial choice
    // The choice is changed between the two ads, so tier 1 is waiting before tier 0.
    GlobalConstant::get(*w.engine).watchVideo = 0;
    Data_GT::RewardedAdWatched(*w.engine);
    EXPECT_TRUE(w.logged("Reward for tier 1 kept until the rewarded-video store opens", LogLevel::Info));
    EXPECT_EQ(w.data->GetCoins(), 0);

    // Tier 1 pays on its first video; tier 0 needs two, so the order shows in the counters.
    open_video_screen(w, { 2, 1 }, { 100, 30 });

    // Tier 1 reaches its single video and pays 30. Tier 0 stands at one of two videos, so its 100
    // are not paid.
    EXPECT_EQ(w.data->GetCoins(), 30);
    EXPECT_EQ(w.data->GetWatchedVideo(0), 1);
    EXPECT_FALSE(w.prefs.has_key(Data_GT::pending_rewards_key));

    // Applied once: a second screen finds nothing left.
    w.engine->create_object("More").add_component<WatchVideoStore>();
    w.frames(1);
    EXPECT_EQ(w.data->GetCoins(), 30);
}

TEST(Bookkeeping, PendingRewardsWhosePaymentCannotBeStoredStayPending)
{
    StoreWorld w;
    Data_GT::RewardedAdWatched(*w.engine);
    // The store refuses writes just while the screen opens and tries to pay; the reward itself was
    // saved before.
    w.prefs.fail = true;
    open_video_screen(w, { 1, 1 }, { 10, 10 });
    w.prefs.fail = false;

    EXPECT_EQ(w.data->GetCoins(), 0);
    EXPECT_TRUE(w.prefs.has_key(Data_GT::pending_rewards_key));
    EXPECT_TRUE(w.logged("Pending rewards could not be paid; they stay for the next visit", LogLevel::Error));
}

TEST(Bookkeeping, RewardGoesToTheActiveScreenNotToThePendingList)
{
    StoreWorld w;
    // Three videos are needed, so two rewards leave tier 1 unfinished and the counter shows both.
    auto& screen = open_video_screen(w, { 3, 3 }, { 10, 10 });
    auto& root = screen.object();

    Data_GT::RewardedAdWatched(*w.engine);
    Data_GT::RewardedAdWatched(*w.engine);
    EXPECT_EQ(w.data->GetWatchedVideo(1), 2);
    EXPECT_FALSE(w.prefs.has_key(Data_GT::pending_rewards_key));

    // A hidden screen is not active: the reward waits for the next one.
    root.set_active(false);
    Data_GT::RewardedAdWatched(*w.engine);
    EXPECT_EQ(w.data->GetWatchedVideo(1), 2);
    EXPECT_TRUE(w.prefs.has_key(Data_GT::pending_rewards_key));
}

// A reward the store refuses to keep is held for the run and goes with the next batch the store accepts,
// whichever write that is; once saved it is on the pending list like any other.
TEST(Bookkeeping, RewardsHeldWhileTheStoreRefusesGoWithItsNextAcceptedWrite)
{
    const auto pending = [](StoreWorld& w) { return Data_GT::PendingRewards(*w.engine); };
    const auto held_after_refusals = [&](StoreWorld& w) {
        w.prefs.fail = true;
        Data_GT::RewardedAdWatched(*w.engine); // tier 1, no screen open
        w.prefs.fail = false;
        EXPECT_TRUE(w.logged("Reward for tier 1 could not be saved; it is kept in memory until the store takes a write",
            LogLevel::Error));
        EXPECT_FALSE(w.prefs.has_key(Data_GT::pending_rewards_key));
        // The key is absent at this point, so the 1 in the list can only come from memory.
        EXPECT_EQ(pending(w), (std::vector<int> { 1 }));
    };
    {
        SCOPED_TRACE("the next kept reward");
        StoreWorld w;
        held_after_refusals(w);
        GlobalConstant::get(*w.engine).watchVideo = 0;
        Data_GT::RewardedAdWatched(*w.engine);
        // The held reward was earned first and is written ahead of the new one.
        EXPECT_EQ(TypedPrefs(w.prefs, w.engine->log()).GetIntArray(Data_GT::pending_rewards_key),
            (std::vector<int> { 1, 0 }));
        EXPECT_FALSE(Data_GT::HasHeldRewards(*w.engine));
    }
    {
        SCOPED_TRACE("a gun store's starting-gun grant");
        StoreWorld w;
        held_after_refusals(w);
        // This store has no guns in its lists; its start still writes the owned list, and the held
        // reward goes along with that write.
        auto& root = w.engine->new_object("GunStore");
        root.add_component<Store>();
        w.engine->place(root);
        w.frames(1);
        EXPECT_EQ(w.data->GetPurchaseItemList(), (std::vector<int> { 0, 1 }));
        EXPECT_EQ(TypedPrefs(w.prefs, w.engine->log()).GetIntArray(Data_GT::pending_rewards_key),
            (std::vector<int> { 1 }));
        EXPECT_FALSE(Data_GT::HasHeldRewards(*w.engine));
    }
    {
        SCOPED_TRACE("a video screen that starts: it pays the held reward");
        StoreWorld w;
        held_after_refusals(w);
        // Both tiers need one video but pay differently, so 40 coins show that tier 1 was the one
        // paid.
        open_video_screen(w, { 1, 1 }, { 10, 40 });
        EXPECT_EQ(w.data->GetCoins(), 40);
        EXPECT_FALSE(w.prefs.has_key(Data_GT::pending_rewards_key));
        EXPECT_TRUE(pending(w).empty());
    }
    {
        SCOPED_TRACE("refused again: still held, never dropped");
        StoreWorld w;
        held_after_refusals(w);
        w.prefs.fail = true;
        Data_GT::RewardedAdWatched(*w.engine);
        w.prefs.fail = false;
        // Both refused rewards are in memory now, and the second did not replace the first.
        EXPECT_EQ(pending(w), (std::vector<int> { 1, 1 }));
        EXPECT_FALSE(w.prefs.has_key(Data_GT::pending_rewards_key));
    }
}
