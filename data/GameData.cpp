/*
 * Binds the PlayerPrefs accessors to the running engine's store and exposes them to scenes and
 * scenarios. The component created first is recorded in GameDataGlobals, where Instance finds it
 * for code that holds no reference. Values themselves stay in the store, so a second GameData
 * reads and writes the same progress.
 */
#include <pitstop/data/GameData.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

// The lookup goes through the engine's globals, so callers must test for null on each use rather
// than assume that a scene supplies one.
GameData* GameData::Instance(Engine& engine) { return engine.globals<GameDataGlobals>().Instance.get(); }

void GameData::on_create()
{
    // A later copy (a reloaded scene) stays alive but leaves the registered one in place.
    auto& instance = engine().globals<GameDataGlobals>().Instance;
    // Only an empty slot is filled. Once the recorded component is gone, the next GameData to be
    // created takes its place.
    if (!instance)
        instance = this;
}

// This runs for a later copy as well, not just for the recorded instance.
void GameData::on_start() { engine().keep_across_scenes(object()); }

// Fetched anew on each access, so no accessor holds on to a store between calls.
PrefStore& GameData::pref_store() const { return *services().prefs; }
Log& GameData::pref_log() const { return engine().log(); }

void GameData::register_type(Registry& r)
{
    // The state names equal the preference keys used in PlayerPrefs, spelling included. Each
    // getter runs when the state is asked for, so it shows the store's current value or the
    // default. The per-tier video counters are left out, as their getter needs a tier.
    TypeBuilder<GameData>(r, "GameData")
        // GameData keeps nothing in memory; its working state is what the store holds under its keys.
        .state("coins", [](const GameData& g) { return Json(g.GetCoins()); })
        .state("cash", [](const GameData& g) { return Json(g.GetCash()); })
        .state("Guns", [](const GameData& g) { return Json(g.GetGuns()); })
        .state("PurchasedItem", [](const GameData& g) { return Json(g.GetPurchaseItemList()); })
        .state("currentGun", [](const GameData& g) { return Json(g.GetCurrentGunIndex()); })
        .state("gunDefult", [](const GameData& g) { return Json(g.GetDefultGun()); })
        .state("SelectedGun", [](const GameData& g) { return Json(g.GetSelectedGun()); })
        .state("Player", [](const GameData& g) { return Json(g.GetPlayer()); })
        .state("purchaseItem", [](const GameData& g) { return Json(g.GetPurchasedPlayer()); })
        .state("Ammo", [](const GameData& g) { return Json(g.getAmmo()); })
        .state("isFirstTimeRun", [](const GameData& g) { return Json(g.GetFirestTimeRun()); })
        .state("Toturial", [](const GameData& g) { return Json(g.GetToutial()); })
        .state("GraphicSetting", [](const GameData& g) { return Json(g.GetGraphicLevel()); })
        .state("SoundVolume", [](const GameData& g) { return Json(g.GetVolum()); })
        .state("senstivity", [](const GameData& g) { return Json(g.GetSenstivty()); })
        .op("SetCoins", &GameData::SetCoins)
        .op("SetCash", &GameData::SetCash)
        .op("SetGuns", &GameData::SetGuns)
        .op("SetCurrentGunIndex", &GameData::SetCurrentGunIndex)
        .op("SetDefultGun", &GameData::SetDefultGun)
        .op("SetSelectedGun", &GameData::SetSelectedGun)
        .op("SetPlayer", &GameData::SetPlayer)
        .op("SetPurchasedPlayer", &GameData::SetPurchasedPlayer)
        .op("SetAmmo", &GameData::SetAmmo)
        .op("SetFirstTimeRun", &GameData::SetFirstTimeRun)
        .op("SetToutial", &GameData::SetToutial)
        .op("SetGraphicLevel", &GameData::SetGraphicLevel)
        .op("SetVolum", &GameData::SetVolum)
        .op("SetSenstivty", &GameData::SetSenstivty)
        .op("DeleteData", &GameData::DeleteData)
        .static_field("Instance", [](Engine& e) {
            // The field describes the object that owns the component, and a null object is passed
            // on while none is recorded.
            GameData* g = GameData::Instance(e);
            return detail::describe_object(g ? &g->object() : nullptr);
        });
}

}
