#pragma once
// The player's persistent progress and settings, each under a fixed preference key with a fixed default.
// Every accessor goes straight to the preference store, so any GameData answers the same and nothing is
// cached; the first one created becomes the process-wide instance and its object survives scene changes.
//
//   if (GameData* data = GameData::Instance(engine()))
//       data->SetCoins(data->GetCoins() + 100);
//
// Main thread only.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>

#include <span>
#include <string>
#include <vector>

namespace pitstop {

class Registry;

class Engine;

class GameData : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    // The registered instance; null until a GameData has been created, or once it was removed.
    static GameData* Instance(Engine& engine);
    static GameData* instance(Engine& engine) { return Instance(engine); }

    void on_create() override;
    void on_start() override;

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
};

// Class-wide state of GameData, reset by an app restart.
struct GameDataGlobals {
    Ref<GameData> Instance;
};

}
