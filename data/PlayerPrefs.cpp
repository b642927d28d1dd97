/*
 * Maps each player value to its key, default and durability in whatever store pref_store supplies.
 * Getters fall back to the default when the key is absent, and setters store what they are given
 * without a range check. Values that count as money ask for power-loss durability, while
 * selections and settings use the store's default. Because the store is reached through a virtual
 * call, the same code serves the live store and a batch.
 */
#include <pitstop/data/PlayerPrefs.h>

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/services/SyncedPrefs.h>

namespace pitstop {

namespace {
// Coins, gold, what the player owns and the videos counted towards a reward are money: a power cut must not
// take them back once the game has shown them.
constexpr auto money = Durability::PowerLoss;
}

// The setters let a refused write go: the store keeps it in memory, logs the failure, and saves it with
// the next write that reaches the file.

std::string PlayerPrefs::WatchVideoKey(int tier) { return "GetWatchVideo" + std::to_string(tier); }

int PlayerPrefs::GetCoins() const { return pref_store().get_int("coins", 0); }
void PlayerPrefs::SetCoins(int coins) { (void)pref_store().set_int("coins", coins, money); }
int PlayerPrefs::GetCash() const { return pref_store().get_int("cash", 0); }
void PlayerPrefs::SetCash(int cash) { (void)pref_store().set_int("cash", cash, money); }
// The default is -1 because 0 is a valid gun index.
int PlayerPrefs::GetGuns() const { return pref_store().get_int("Guns", -1); }
void PlayerPrefs::SetGuns(int gun) { (void)pref_store().set_int("Guns", gun, money); }

std::vector<int> PlayerPrefs::GetPurchaseItemList() const
{
    // The last two arguments describe the fallback, one element of value 0, so a new player owns
    // gun 0.
    return TypedPrefs(pref_store(), pref_log()).GetIntArray("PurchasedItem", 0, 1);
}

void PlayerPrefs::SetPurchasedItemList(std::span<const int> items)
{
    // The array write takes no durability argument here, so the wrapper supplies the syncing that
    // `money` gives the plain integers.
    SyncedPrefs synced(pref_store());
    (void)TypedPrefs(synced, pref_log()).SetIntArray("PurchasedItem", items);
}

// Starts at 1, unlike the selected gun below, which starts at 0.
int PlayerPrefs::GetCurrentGunIndex() const { return pref_store().get_int("currentGun", 1); }
// Written without `money`: losing the latest choice in a power cut costs the player nothing
// bought.
void PlayerPrefs::SetCurrentGunIndex(int index) { (void)pref_store().set_int("currentGun", index); }
int PlayerPrefs::GetDefultGun() const { return pref_store().get_int("gunDefult", 0); }
void PlayerPrefs::SetDefultGun(int granted) { (void)pref_store().set_int("gunDefult", granted, money); }
int PlayerPrefs::GetSelectedGun() const { return pref_store().get_int("SelectedGun", 0); }
void PlayerPrefs::SetSelectedGun(int gun) { (void)pref_store().set_int("SelectedGun", gun); }
// Each tier has its own counter, so tier 2 is read from "GetWatchVideo2" and is 0 until first
// written.
int PlayerPrefs::GetWatchedVideo(int i) const { return pref_store().get_int(WatchVideoKey(i), 0); }
void PlayerPrefs::SetWatchedVideo(int videoNo, int value) { (void)pref_store().set_int(WatchVideoKey(videoNo), value, money); }
int PlayerPrefs::GetPlayer() const { return pref_store().get_int("Player", 0); }
void PlayerPrefs::SetPlayer(int playerIndex) { (void)pref_store().set_int("Player", playerIndex); }
int PlayerPrefs::GetPurchasedPlayer() const { return pref_store().get_int("purchaseItem", 0); }
void PlayerPrefs::SetPurchasedPlayer(int itemId) { (void)pref_store().set_int("purchaseItem", itemId, money); }
int PlayerPrefs::getAmmo() const { return pref_store().get_int("Ammo", 0); }
void PlayerPrefs::SetAmmo(int ammo) { (void)pref_store().set_int("Ammo", ammo); }
int PlayerPrefs::GetFirestTimeRun() const { return pref_store().get_int("isFirstTimeRun", 0); }
void PlayerPrefs::SetFirstTimeRun(int value) { (void)pref_store().set_int("isFirstTimeRun", value); }
int PlayerPrefs::GetToutial() const { return pref_store().get_int("Toturial", 0); }
void PlayerPrefs::SetToutial(int value) { (void)pref_store().set_int("Toturial", value); }
int PlayerPrefs::GetGraphicLevel() const { return pref_store().get_int("GraphicSetting", 0); }
void PlayerPrefs::SetGraphicLevel(int level) { (void)pref_store().set_int("GraphicSetting", level); }
// An absent volume reads as 1.0, so a first run is not silent.
float PlayerPrefs::GetVolum() const { return pref_store().get_float("SoundVolume", 1.0f); }
void PlayerPrefs::SetVolum(float volume) { (void)pref_store().set_float("SoundVolume", volume); }
float PlayerPrefs::GetSenstivty() const { return pref_store().get_float("senstivity", 3.0f); }
void PlayerPrefs::SetSenstivty(float sensitivity) { (void)pref_store().set_float("senstivity", sensitivity); }

void PlayerPrefs::DeleteData()
{
    // Deleting makes the getters return their defaults again: coins 0, last gun -1, owned list
    // {0}, ammunition 0. Cash, the selected gun, the video counters and the settings keep their
    // values. Each key is deleted separately, so the four go together only when the store is a
    // batch.
    auto& store = pref_store();
    for (const char* key : { "coins", "Guns", "PurchasedItem", "Ammo" })
        (void)store.delete_key(key, money);
}

// Only references are kept, so the store and the log must outlive this object; over a batch,
// nothing is final until the caller commits it.
PlayerPrefsOver::PlayerPrefsOver(PrefStore& store, Log& log) : store_(store), log_(log) {}

}
