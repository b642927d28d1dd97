/*
 * Checks GameData, a component that keeps a player's progress and settings in the run's preference
 * store, and PlayerPrefsOver, which writes the same values to a store of the caller's choice. Each
 * test builds its own World, adds the component by name and then looks at what the getters return,
 * at the raw keys, or at both. Further tests follow the static Instance through creation, removal,
 * scene changes and a restart of the app.
 */
#include <pitstop/data/GameData.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/services/SyncedPrefs.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/data/DataRegistration.h>

#include "tests/platform/sim/StartedRun.h"

#include <gtest/gtest.h>

#include <memory>


using namespace pitstop;

namespace {

// One started app with its components registered. prefs and engine are references into platform,
// so platform must be declared first. engine refers to the owning pointer, not to the engine
// itself, so it shows whichever engine the platform holds now, also after a restart.
struct World {
    SimPlatform platform;
    MemoryPrefStore& prefs = platform.prefs;
    Registry registry;
    std::unique_ptr<Engine>& engine = platform.engine;

    World()
    {
        // Registration comes before the setup, which is given the registry; add() then asks for
        // GameData by name.
        register_engine_components(registry);
        register_data_components(registry);
        fixture_started(platform, platform.setup(registry));
    }

    GameData& add(const std::string& name)
    {
        auto& object = engine->create_object(name);
        // The cast is unchecked and relies on the name GameData being registered for this class.
        return *static_cast<GameData*>(object.add_component("GameData"));
    }

    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (auto& e : prefs.entries())
            out.push_back(e.key);
        return out;
    }
};

}

// Several defaults are not zero: -1 for the guns, 1 for the current gun index, 1 for the volume, 3
// for the sensitivity and a list holding item 0. A getter that fell back to a plain zero would
// fail here.
TEST(GameData, FreshInstallReadsTheDefaults)
{
    World w;
    auto& d = w.add("Data");
    EXPECT_EQ(d.GetCoins(), 0);
    EXPECT_EQ(d.GetCash(), 0);
    EXPECT_EQ(d.GetGuns(), -1);
    EXPECT_EQ(d.GetPurchaseItemList(), std::vector<int> { 0 });
    EXPECT_EQ(d.GetCurrentGunIndex(), 1);
    EXPECT_EQ(d.GetDefultGun(), 0);
    EXPECT_EQ(d.GetSelectedGun(), 0);
    EXPECT_EQ(d.GetWatchedVideo(0), 0);
    EXPECT_EQ(d.GetPlayer(), 0);
    EXPECT_EQ(d.GetPurchasedPlayer(), 0);
    EXPECT_EQ(d.getAmmo(), 0);
    EXPECT_EQ(d.GetFirestTimeRun(), 0);
    EXPECT_EQ(d.GetToutial(), 0);
    EXPECT_EQ(d.GetGraphicLevel(), 0);
    EXPECT_FLOAT_EQ(d.GetVolum(), 1.0f);
    EXPECT_FLOAT_EQ(d.GetSenstivty(), 3.0f);
    EXPECT_TRUE(w.keys().empty()); // reading stores nothing
}

// Each accessor pair must write its own key with its own store kind: other code and existing installs read
// these keys directly.
TEST(GameData, EachSetterWritesItsKey)
{
    struct Case {
        const char* key;
        void (*set)(GameData&);
        PrefValue stored;
    };
    // The type of each literal is part of the check: 0.25f must be stored as a float and 120 as an
    // int. The two GetWatchVideo cases show that the index is appended to the key in decimal, so
    // 10 gives GetWatchVideo10.
    const std::vector<Case> cases {
        { "coins", [](GameData& d) { d.SetCoins(120); }, 120 },
        { "cash", [](GameData& d) { d.SetCash(-3); }, -3 },
        { "Guns", [](GameData& d) { d.SetGuns(4); }, 4 },
        { "PurchasedItem", [](GameData& d) { d.SetPurchasedItemList(std::vector<int> { 0, 1 }); },
            std::string("AQAAAAABAAAA") },
        { "currentGun", [](GameData& d) { d.SetCurrentGunIndex(3); }, 3 },
        { "gunDefult", [](GameData& d) { d.SetDefultGun(1); }, 1 },
        { "SelectedGun", [](GameData& d) { d.SetSelectedGun(2); }, 2 },
        { "GetWatchVideo2", [](GameData& d) { d.SetWatchedVideo(2, 5); }, 5 },
        { "GetWatchVideo10", [](GameData& d) { d.SetWatchedVideo(10, 1); }, 1 },
        { "Player", [](GameData& d) { d.SetPlayer(6); }, 6 },
        { "purchaseItem", [](GameData& d) { d.SetPurchasedPlayer(7); }, 7 },
        { "Ammo", [](GameData& d) { d.SetAmmo(30); }, 30 },
        { "isFirstTimeRun", [](GameData& d) { d.SetFirstTimeRun(1); }, 1 },
        { "Toturial", [](GameData& d) { d.SetToutial(2); }, 2 },
        { "GraphicSetting", [](GameData& d) { d.SetGraphicLevel(1); }, 1 },
        { "SoundVolume", [](GameData& d) { d.SetVolum(0.25f); }, 0.25f },
        { "senstivity", [](GameData& d) { d.SetSenstivty(1.5f); }, 1.5f },
    };
    for (const auto& tc : cases) {
        // A new World per case, so keys() lists only what this one setter wrote.
        World w;
        auto& d = w.add("Data");
        tc.set(d);
        EXPECT_EQ(w.keys(), std::vector<std::string> { tc.key }) << tc.key;
        EXPECT_EQ(w.prefs.get(tc.key), std::optional<PrefValue>(tc.stored)) << tc.key;
    }
}

TEST(GameData, ReadsBackWhatWasStored)
{
    World w;
    auto& d = w.add("Data");
    d.SetWatchedVideo(2, 5);
    EXPECT_EQ(d.GetWatchedVideo(2), 5);
    // Indexes have separate keys, so the value at 2 leaves 0 and 1 at their default.
    EXPECT_EQ(d.GetWatchedVideo(0), 0);
    EXPECT_EQ(d.GetWatchedVideo(1), 0);
    d.SetPurchasedItemList(std::vector<int> { 3, 0, 2 });
    EXPECT_EQ(d.GetPurchaseItemList(), (std::vector<int> { 3, 0, 2 }));
    d.SetPurchasedItemList(std::vector<int> {});
    EXPECT_TRUE(d.GetPurchaseItemList().empty()); // the one-element default applies only while absent
    d.SetSenstivty(0.1f);
    // An exact comparison: the float must come back with no rounding.
    EXPECT_EQ(d.GetSenstivty(), 0.1f);
}

TEST(GameData, DamagedOwnedListReadsEmptyWithTheLogLine)
{
    World w;
    auto& d = w.add("Data");
    (void)w.prefs.set_string("PurchasedItem", "AAAAgD8="); // a float array
    EXPECT_TRUE(d.GetPurchaseItemList().empty());
    ASSERT_FALSE(w.engine->log().lines().empty());
    EXPECT_EQ(w.engine->log().lines().back().text, "PurchasedItem is not a Int32 array");
}

// The player's values written over another store (a batch a purchase commits) go to that store only, with
// GameData's keys and encodings.
TEST(GameData, PlayerValuesOverAnotherStoreLeaveTheRunsStoreAlone)
{
    World w;
    auto& data = w.add("Data");
    MemoryPrefStore other;
    PlayerPrefsOver player(other, w.engine->log());
    player.SetCoins(40);
    player.SetPurchasedItemList(std::vector<int> { 0, 2 });
    EXPECT_EQ(data.GetCoins(), 0);
    EXPECT_EQ(data.GetPurchaseItemList(), std::vector<int> { 0 });
    EXPECT_EQ(other.get_int("coins"), 40);
    EXPECT_EQ(player.GetPurchaseItemList(), (std::vector<int> { 0, 2 }));
    // SyncedPrefs here wraps the run's own store, so this write does reach data, unlike the ones
    // to other.
    SyncedPrefs same(w.prefs);
    PlayerPrefsOver through(same, w.engine->log());
    through.SetCoins(7);
    EXPECT_EQ(data.GetCoins(), 7);
}

TEST(GameData, DeleteDataClearsExactlyFourKeys)
{
    World w;
    auto& d = w.add("Data");
    d.SetCoins(500);
    d.SetCash(9);
    d.SetGuns(3);
    d.SetPurchasedItemList(std::vector<int> { 0, 3 });
    d.SetCurrentGunIndex(4);
    d.SetDefultGun(1);
    d.SetSelectedGun(3);
    d.SetWatchedVideo(0, 2);
    d.SetAmmo(12);
    d.SetVolum(0.5f);
    (void)w.prefs.set_int("UnlockLevel", 2);

    d.DeleteData();
    // Eleven keys were set and seven remain: coins, Guns, PurchasedItem and Ammo are gone. The
    // list follows the order of entries(), upper case before lower case.
    EXPECT_EQ(w.keys(), (std::vector<std::string> { "GetWatchVideo0", "SelectedGun", "SoundVolume", "UnlockLevel",
                            "cash", "currentGun", "gunDefult" }));
    EXPECT_EQ(d.GetCoins(), 0);
    EXPECT_EQ(d.GetGuns(), -1);
    EXPECT_EQ(d.GetPurchaseItemList(), std::vector<int> { 0 });
    // The default is 0, so reading 1 shows that the key was kept.
    EXPECT_EQ(d.GetDefultGun(), 1);
}

TEST(GameData, FirstCreatedIsTheInstanceUntilItIsRemoved)
{
    World w;
    EXPECT_EQ(GameData::Instance(*w.engine), nullptr);
    auto& first = w.add("First");
    EXPECT_EQ(GameData::Instance(*w.engine), &first);
    auto& second = w.add("Second");
    EXPECT_EQ(GameData::Instance(*w.engine), &first);
    EXPECT_NE(&second, &first);

    // Second is still alive but is not promoted; the place stays empty until another GameData is
    // created.
    w.engine->remove(first.object());
    EXPECT_EQ(GameData::Instance(*w.engine), nullptr); // a removed instance reads as gone
    auto& third = w.add("Third");
    EXPECT_EQ(GameData::Instance(*w.engine), &third);

    const auto* type = w.registry.find("GameData");
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->static_field("Instance"), nullptr);
    // Through the registry the field reads as the name of the owning object, not as a pointer.
    EXPECT_EQ(type->static_field("Instance")->get(*w.engine), Json("Third"));
}

TEST(GameData, SurvivesSceneChangesOnceStarted)
{
    World w;
    w.engine->set_scene_list({ "A", "B" });
    w.engine->set_scene_builder([](Engine& e, const std::string& name) -> Result<void> {
        auto& root = e.new_object(name + "Root");
        root.add_component("GameData");
        e.place(root);
        return {};
    });
    ASSERT_TRUE(w.engine->load_scene_now("A"));
    auto* first = GameData::Instance(*w.engine);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(w.engine->frame()); // starts: kept from now on
    // Index 1 is B in the scene list. Another frame is run before the checks so that the change
    // has taken place.
    w.engine->load_scene(1);
    EXPECT_TRUE(w.engine->frame());
    EXPECT_EQ(GameData::Instance(*w.engine), first);
    EXPECT_NE(w.engine->find("ARoot"), nullptr);
    EXPECT_NE(w.engine->find("BRoot"), nullptr); // the reloaded copy lives on but is not the instance
}

TEST(GameData, InstanceResetsWithTheApp)
{
    World w;
    w.add("Data");
    fixture_restarted(w.platform);
    EXPECT_EQ(GameData::Instance(*w.engine), nullptr);
}
