#pragma once
// The player's persistent progress and settings, each under a fixed preference key with a fixed default.
// Every accessor goes straight to the preference store, so any GameData answers the same and nothing is
// cached; the first one created becomes the process-wide instance and its object survives scene changes.
//
//   if (GameData* data = GameData::Instance(engine()))
//       data->SetCoins(data->GetCoins() + 100);
//
// Main thread only.

#include <pitstop/data/PlayerPrefs.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Forward.h>

#include <span>
#include <string>
#include <vector>

namespace pitstop {

class GameData : public Component, public PlayerPrefs {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    // The registered instance; null until a GameData has been created, or once it was removed.
    static GameData* Instance(Engine& engine);

    void on_create() override;
    void on_start() override;

    // The accessors of PlayerPrefs, over the run's preference store.
    PrefStore& pref_store() const override;
    Log& pref_log() const override;

};

// Class-wide state of GameData, reset by an app restart.
struct GameDataGlobals {
    Ref<GameData> Instance;
};

}
