/*
 * Feeds the gun store and the video screen numbers that lie outside their lists and checks that
 * each is answered with an error in the log. A chosen gun read from the preferences is clamped to
 * the catalogue when the store starts, while a bad argument to a call is refused. Balances, the
 * stored choice and the watch counters must come through unchanged.
 */
#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/store/Store.h>
#include <pitstop/store/WatchVideoStore.h>
#include "tests/store/StoreTestWorld.h"

#include <gtest/gtest.h>

#include <climits>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

Store& open_gun_store(StoreWorld& w, int guns)
{
    auto& root = w.engine->new_object("GunStore");
    auto& store = root.add_component<Store>();
    // The five lists run in parallel and share the gun's number as index, so each gun adds an
    // entry to all of them, if only a null one.
    for (int i = 0; i < guns; ++i) {
        store.Items.push_back(&w.engine->new_object("Gun" + std::to_string(i), &root));
        store.ItemName.push_back("Gun " + std::to_string(i));
        store.price.push_back(100);
        store.sprit_Detail.push_back(nullptr);
        store.allGunsBtnImage.push_back(nullptr);
    }
    w.engine->place(root);
    w.frames(1);
    return store;
}

}

TEST(RefusedNumbers, StoredChosenGunOutsideTheCatalogueClampsWithAnError)
{
    struct Case {
        int stored;
        int shown;
    };
    // With three guns the valid indices are 0 to 2, so 7 and INT_MAX end at 2 and -3 ends at 0.
    for (auto c : { Case { 7, 2 }, Case { -3, 0 }, Case { INT_MAX, 2 } }) {
        StoreWorld w;
        (void)w.prefs.set_int("SelectedGun", c.stored);
        auto& store = open_gun_store(w, 3);
        SCOPED_TRACE(c.stored);
        EXPECT_TRUE(w.logged("Store: the chosen gun " + std::to_string(c.stored)
                + " is outside the catalogue; showing gun " + std::to_string(c.shown),
            LogLevel::Error));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(store.Items[static_cast<std::size_t>(i)]->active_self(), i == c.shown) << i;
        // The number read back is one higher than the index: showing gun 2 gives 3.
        EXPECT_EQ(w.data->GetCurrentGunIndex(), c.shown + 1);
    }
}

TEST(RefusedNumbers, NegativeGunNumberIsRefusedAndNothingIsStored)
{
    StoreWorld w;
    auto& store = open_gun_store(w, 3);
    store.SelectedGun(2);
    // Compared as a difference, so errors logged while the store opened do not count.
    const int errors = w.errors();

    store.SelectedGun(-1);

    EXPECT_EQ(w.errors(), errors + 1);
    EXPECT_TRUE(w.logged("SelectedGun: gun -1 is outside the catalogue", LogLevel::Error));
    // The screen's index is 0 after the refusal, while the stored choice is still that of gun 2,
    // read back as 3.
    EXPECT_EQ(store.index, 0);
    EXPECT_EQ(w.data->GetCurrentGunIndex(), 3);
}

TEST(RefusedNumbers, EmptyCatalogueNeitherCrashesNorSells)
{
    StoreWorld w;
    (void)w.prefs.set_int("coins", 500);
    auto& store = open_gun_store(w, 0);
    store.SelectedGun(4);
    store.Buy();
    w.frames(2);
    EXPECT_EQ(store.index, 0);
    EXPECT_EQ(w.data->GetCoins(), 500);
    // Index 0 exists in no empty list, so Buy has to look for a price before it charges.
    EXPECT_TRUE(w.logged("Buy: gun 0 has no price in the catalogue", LogLevel::Error));
}

TEST(RefusedNumbers, TierOutsideTheScreenIsRefused)
{
    StoreWorld w;
    (void)w.prefs.set_int("coins", 10);
    auto& screen = w.engine->create_object("Videos").add_component<WatchVideoStore>();
    screen.numberOfvideo = { 3, 1 };
    screen.watchVideoReward = { 200, 50 };
    w.frames(1);

    for (int tier : { -1, 2, INT_MAX }) {
        SCOPED_TRACE(tier);
        screen.WatchVideoBtnClicked(tier);
        // 1 is the initial choice, and a refused click must leave it alone.
        EXPECT_EQ(GlobalConstant::get(*w.engine).watchVideo, 1);
        EXPECT_TRUE(w.logged("WatchVideoBtnClicked: reward tier " + std::to_string(tier) + " is not on this screen",
            LogLevel::Error));
        screen.WatchVideoSuccess(tier);
        EXPECT_TRUE(w.logged("WatchVideoSuccess: reward tier " + std::to_string(tier) + " is not on this screen",
            LogLevel::Error));
    }
    EXPECT_EQ(w.data->GetCoins(), 10);
    // Counter keys end in the tier number, so a refused tier must not leave a counter of its own
    // behind.
    EXPECT_FALSE(w.prefs.has_key("GetWatchVideo-1"));
    EXPECT_FALSE(w.prefs.has_key("GetWatchVideo2"));
}
