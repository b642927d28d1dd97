/*
 * Checks that buying a gun is all or nothing: the charge, the gun number and the owned list reach
 * the preference store in one batch or not at all. The starting gun granted when a store opens is
 * covered as well, both when its write is refused and when the gun is already owned. Each test
 * prepares the preferences first, then calls open(), then buys; refusals are switched on around a
 * single step and off again before the results are read.
 */
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/ui/Text.h>
#include <pitstop/store/Store.h>
#include "tests/store/StoreTestWorld.h"

#include <gtest/gtest.h>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

// A gun store of three guns priced 100, 250 and 400, its screen objects beside it.
struct GunStoreWorld : StoreWorld {
    Store* store = nullptr;
    GameObject* buy = nullptr;
    GameObject* select = nullptr;
    GameObject* notice = nullptr;
    // Filled by open(), which appends, so it has to be emptied before a second call.
    std::vector<GameObject*> guns;

    void open()
    {
        auto& root = engine->new_object("GunStore");
        store = &root.add_component<Store>();
        for (int i = 0; i < 3; ++i) {
            guns.push_back(&engine->new_object("Gun" + std::to_string(i), &root));
            store->Items.push_back(guns.back());
            store->ItemName.push_back("Gun " + std::to_string(i));
            store->sprit_Detail.push_back(nullptr);
            store->allGunsBtnImage.push_back(nullptr);
        }
        store->price = { 100, 250, 400 };
        buy = &engine->new_object("Buy", &root);
        select = &engine->new_object("Select", &root);
        notice = &engine->new_object("Notice", &root);
        notice->set_active(false);
        store->buyButton = buy;
        store->selectButton = select;
        store->errorPannel = notice;
        // Placed only once the lists, prices and buttons are set, so that the store finds them
        // when it starts in the frame below.
        engine->place(root);
        frames(1);
    }

    std::string stored_list() const { return prefs.get_string("PurchasedItem"); }
};

}

TEST(StorePurchase, WriteFailingPartWayLeavesBalanceGunAndOwnedListAsTheyWere)
{
    // Whichever of the purchase's values the store fails on, none of them may change.
    for (const char* refused : { "coins", "Guns", "PurchasedItem" }) {
        SCOPED_TRACE(refused);
        GunStoreWorld w;
        (void)w.prefs.set_int("coins", 450);
        w.open();
        w.store->SelectedGun(2);
        // Taken after opening, because the start has by then written the starting gun into the
        // list.
        const auto list_before = w.stored_list();

        // Refusing one key refuses the whole batch that holds it, so each round of the loop puts
        // the failure on a different value.
        w.prefs.refused_key = refused;
        w.store->Buy();
        w.prefs.refused_key.clear();

        EXPECT_EQ(w.data->GetCoins(), 450);
        EXPECT_EQ(w.data->GetGuns(), -1);
        EXPECT_EQ(w.stored_list(), list_before);
        EXPECT_TRUE(w.logged("Buy: the purchase of gun 2 could not be saved", LogLevel::Error));
        // The screen still offers the gun for sale, and the services see the real store again.
        EXPECT_TRUE(w.buy->active_self());
        EXPECT_FALSE(w.select->active_self());
        EXPECT_FALSE(GlobalConstant::get(*w.engine).isbuyItem);
        EXPECT_EQ(w.engine->services().prefs, &w.prefs);

        // The same purchase goes through once the store accepts writes: 450 - 400 leaves 50, and
        // gun 2 joins the two guns already owned.
        w.store->Buy();
        EXPECT_EQ(w.data->GetCoins(), 50);
        EXPECT_EQ(w.data->GetGuns(), 2);
        EXPECT_EQ(w.data->GetPurchaseItemList(), (std::vector<int> { 0, 1, 2 }));
    }
}

TEST(StorePurchase, ChargeGunAndOwnedListReachTheStoreInOneBatch)
{
    GunStoreWorld w;
    (void)w.prefs.set_int("coins", 400);
    w.open();
    w.store->SelectedGun(2);
    // Read after opening and selecting, which may write batches of their own. The counter only
    // rises for accepted batches.
    const int before = w.prefs.batches;

    w.store->Buy();

    EXPECT_EQ(w.prefs.batches - before, 1);
    // The balance equals the price, the smallest one that can pay for this gun.
    EXPECT_EQ(w.data->GetCoins(), 0);
    EXPECT_EQ(w.data->GetGuns(), 2);
    EXPECT_EQ(w.data->GetPurchaseItemList(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE(w.select->active_self());
    EXPECT_FALSE(w.buy->active_self());
    EXPECT_TRUE(GlobalConstant::get(*w.engine).isbuyItem);
}

TEST(StorePurchase, FailedStartingGunGrantIsRetriedOnTheNextStart)
{
    GunStoreWorld w;
    w.prefs.fail = true;
    w.open();
    w.prefs.fail = false;

    // The grant's mark and the list are both still unset, which is what lets the next start try
    // again.
    EXPECT_EQ(w.data->GetDefultGun(), 0);
    EXPECT_FALSE(w.prefs.has_key("PurchasedItem"));
    EXPECT_TRUE(w.logged("Store: the starting gun could not be saved", LogLevel::Error));

    // The first store is hidden, removed and given a frame to go before another is opened.
    w.store->object().set_active(false);
    w.engine->remove(w.store->object());
    w.frames(1);
    w.guns.clear();
    w.open();
    EXPECT_EQ(w.data->GetDefultGun(), 1);
    EXPECT_EQ(w.data->GetPurchaseItemList(), (std::vector<int> { 0, 1 }));
}

// Found by the explorer in a long session: the grant was refused, the player then bought the starting gun, and
// the next start granted it again, so the owned list held it twice.
TEST(StorePurchase, StartingGunAlreadyBoughtIsNotGrantedAgain)
{
    GunStoreWorld w;
    w.data->SetPurchasedItemList(std::vector<int> { 0, 1 });
    // The list holds gun 1 while the mark of the grant is unset, the state in which a start would
    // be tempted to grant it.
    ASSERT_EQ(w.data->GetDefultGun(), 0);

    w.open();

    EXPECT_EQ(w.data->GetDefultGun(), 1);
    EXPECT_EQ(w.data->GetPurchaseItemList(), (std::vector<int> { 0, 1 }));
}
