#pragma once
// The player's persistent progress and settings, each under a fixed preference key with a fixed default and
// encoding, over a preference store. GameData reads and writes them in the run's store; code that must write
// several of them together hands a batch to PlayerPrefsOver:
//
//   PrefBatch purchase(*services().prefs);
//   PlayerPrefsOver player(purchase, engine().log());
//   player.SetCoins(balance - cost);
//   player.SetPurchasedItemList(owned);
//   if (!purchase.commit()) ... neither value changed
//
// Nothing is cached: every accessor goes to the store.

#include <pitstop/base/Forward.h>
#include <pitstop/services/Forward.h>

#include <span>
#include <string>
#include <vector>

namespace pitstop {

class PlayerPrefs {
public:
    virtual ~PlayerPrefs() = default;

    int GetCoins() const;
    void SetCoins(int coins);
    int GetCash() const;
    void SetCash(int cash);
    int GetGuns() const; // the gun bought most recently, -1 while none
    void SetGuns(int gun);
    // The owned guns in the order they were granted; {0} while nothing was ever stored.
    std::vector<int> GetPurchaseItemList() const;
    void SetPurchasedItemList(std::span<const int> items);
    int GetCurrentGunIndex() const;
    void SetCurrentGunIndex(int index);
    int GetDefultGun() const;
    void SetDefultGun(int granted);
    int GetSelectedGun() const;
    void SetSelectedGun(int gun);
    int GetWatchedVideo(int i) const; // videos watched towards reward tier i since it last paid out
    void SetWatchedVideo(int videoNo, int value);
    int GetPlayer() const;
    void SetPlayer(int playerIndex);
    int GetPurchasedPlayer() const;
    void SetPurchasedPlayer(int itemId);
    int getAmmo() const;
    void SetAmmo(int ammo);
    int GetFirestTimeRun() const;
    void SetFirstTimeRun(int value);
    int GetToutial() const;
    void SetToutial(int value);
    int GetGraphicLevel() const;
    void SetGraphicLevel(int level);
    float GetVolum() const;
    void SetVolum(float volume);
    float GetSenstivty() const;
    void SetSenstivty(float sensitivity);

    // Clears the balance, the last bought gun, the owned list and the ammunition; the starting-gun marker
    // stays, so the grant is not repeated.
    void DeleteData();

    // The per-tier counter's key: "GetWatchVideo" and the tier in decimal.
    static std::string WatchVideoKey(int tier);

protected:
    virtual PrefStore& pref_store() const = 0;
    virtual Log& pref_log() const = 0; // where a damaged stored array is reported
};

// The player's values in a given store (a batch, another device's store).
class PlayerPrefsOver final : public PlayerPrefs {
public:
    PlayerPrefsOver(PrefStore& store, Log& log);

protected:
    PrefStore& pref_store() const override { return store_; }
    Log& pref_log() const override { return log_; }

private:
    PrefStore& store_;
    Log& log_;
};

}
