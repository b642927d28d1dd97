#include <pitstop/data/GameData.h>

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/services/SyncedPrefs.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

namespace {
PrefStore& prefs(const Component& c) { return *c.services().prefs; }
// Coins, gold, what the player owns and the videos counted towards a reward are money: a power cut must not
// take them back once the game has shown them.
constexpr auto money = Durability::PowerLoss;
}

GameData* GameData::Instance(Engine& engine) { return engine.globals<GameDataGlobals>().Instance.get(); }

void GameData::on_create()
{
    // A later copy (a reloaded scene) stays alive but leaves the registered one in place.
    auto& instance = engine().globals<GameDataGlobals>().Instance;
    if (!instance)
        instance = this;
}

void GameData::on_start() { engine().keep_across_scenes(object()); }

std::string GameData::WatchVideoKey(int tier) { return "GetWatchVideo" + std::to_string(tier); }

int GameData::GetCoins() const { return prefs(*this).get_int("coins", 0); }
void GameData::SetCoins(int coins) { prefs(*this).set_int("coins", coins, money); }
int GameData::GetCash() const { return prefs(*this).get_int("cash", 0); }
void GameData::SetCash(int cash) { prefs(*this).set_int("cash", cash, money); }
int GameData::GetGuns() const { return prefs(*this).get_int("Guns", -1); }
void GameData::SetGuns(int gun) { prefs(*this).set_int("Guns", gun, money); }

std::vector<int> GameData::GetPurchaseItemList() const
{
    return TypedPrefs(prefs(*this), engine().log()).GetIntArray("PurchasedItem", 0, 1);
}

void GameData::SetPurchasedItemList(std::span<const int> items)
{
    SyncedPrefs synced(prefs(*this));
    TypedPrefs(synced, engine().log()).SetIntArray("PurchasedItem", items);
}

int GameData::GetCurrentGunIndex() const { return prefs(*this).get_int("currentGun", 1); }
void GameData::SetCurrentGunIndex(int index) { prefs(*this).set_int("currentGun", index); }
int GameData::GetDefultGun() const { return prefs(*this).get_int("gunDefult", 0); }
void GameData::SetDefultGun(int granted) { prefs(*this).set_int("gunDefult", granted, money); }
int GameData::GetSelectedGun() const { return prefs(*this).get_int("SelectedGun", 0); }
void GameData::SetSelectedGun(int gun) { prefs(*this).set_int("SelectedGun", gun); }
int GameData::GetWatchedVideo(int i) const { return prefs(*this).get_int(WatchVideoKey(i), 0); }
void GameData::SetWatchedVideo(int videoNo, int value) { prefs(*this).set_int(WatchVideoKey(videoNo), value, money); }
int GameData::GetPlayer() const { return prefs(*this).get_int("Player", 0); }
void GameData::SetPlayer(int playerIndex) { prefs(*this).set_int("Player", playerIndex); }
int GameData::GetPurchasedPlayer() const { return prefs(*this).get_int("purchaseItem", 0); }
void GameData::SetPurchasedPlayer(int itemId) { prefs(*this).set_int("purchaseItem", itemId, money); }
int GameData::getAmmo() const { return prefs(*this).get_int("Ammo", 0); }
void GameData::SetAmmo(int ammo) { prefs(*this).set_int("Ammo", ammo); }
int GameData::GetFirestTimeRun() const { return prefs(*this).get_int("isFirstTimeRun", 0); }
void GameData::SetFirstTimeRun(int value) { prefs(*this).set_int("isFirstTimeRun", value); }
int GameData::GetToutial() const { return prefs(*this).get_int("Toturial", 0); }
void GameData::SetToutial(int value) { prefs(*this).set_int("Toturial", value); }
int GameData::GetGraphicLevel() const { return prefs(*this).get_int("GraphicSetting", 0); }
void GameData::SetGraphicLevel(int level) { prefs(*this).set_int("GraphicSetting", level); }
float GameData::GetVolum() const { return prefs(*this).get_float("SoundVolume", 1.0f); }
void GameData::SetVolum(float volume) { prefs(*this).set_float("SoundVolume", volume); }
float GameData::GetSenstivty() const { return prefs(*this).get_float("senstivity", 3.0f); }
void GameData::SetSenstivty(float sensitivity) { prefs(*this).set_float("senstivity", sensitivity); }

void GameData::DeleteData()
{
    auto& store = prefs(*this);
    for (const char* key : { "coins", "Guns", "PurchasedItem", "Ammo" })
        store.delete_key(key, money);
}

void GameData::register_type(Registry& r)
{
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
            GameData* g = GameData::Instance(e);
            return detail::describe_object(g ? &g->object() : nullptr);
        });
}

}
