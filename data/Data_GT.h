#pragma once
// The entry through which money and rewards reach the player's balance.
//
//   Data_GT::CoinsAddition(engine, 100);   // "100 Coins Added"
//   Data_GT::RewardedAdWatched(engine);    // an ad network approved a rewarded video
//
// `RewardedAdWatched` hands the reward to the active rewarded-video store for the tier last chosen
// (`GlobalConstant::watchVideo`). When no such store is active, or the store cannot pay it (it lacks the
// tier, or no GameData exists yet), the tier is kept in the preference store (`KeepPendingReward`); each
// rewarded-video store that starts pays the pending rewards it can and leaves the others on the list, so
// an approval the player earned is never lost.
//
// When the store refuses that write too, the reward is held in memory for the rest of the run and joins the
// pending list in the next batch the store accepts: the list `PendingRewards` gives counts the held rewards
// after the stored ones, and a batch that writes other values takes them along:
//
//   bool held = Data_GT::AddHeldRewards(engine(), batch); // the pending list, held rewards included
//   if (batch.commit() && held) Data_GT::HeldRewardsSaved(engine());
//
// Balances saturate at the limits of a 32-bit int instead of wrapping. All of this runs on the main thread.
// The component only keeps its object across scene changes; the operations work without it.

#include <pitstop/engine/Component.h>

#include <cstdint>
#include <span>
#include <vector>

namespace pitstop {

class Log;
class PrefStore;

class Registry;

class Engine;

// The value held at the limits of int32 instead of wrapping.
std::int32_t clamp_to_int32(std::int64_t value);
inline std::int32_t saturating_add(std::int32_t a, std::int32_t b) { return clamp_to_int32(std::int64_t(a) + b); }

// The rewards held in memory because the store refused to keep them, for the run of the app.
struct DataGlobals {
    std::vector<int> held_rewards;
};

class Data_GT : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr const char* pending_rewards_key = "PendingVideoRewards";

    void on_start() override;

    static void CoinsAddition(Engine& engine, int coins);
    static void CashAddition(Engine& engine, int cash);
    static void RewardedAdWatched(Engine& engine);

    // Appends a reward that could not be paid now to the pending list, with its tier; held in memory when
    // the store refuses the write.
    static void KeepPendingReward(Engine& engine, int tier);
    // The tiers of rewards not paid yet, oldest first: the stored list, then the rewards held in memory.
    // Reading leaves them in place: a store takes a reward off only once it has paid it, by writing the rest
    // back with `SetPendingRewards` in the same batch as the payment, and then calling `HeldRewardsSaved`.
    static std::vector<int> PendingRewards(Engine& engine);
    static bool HasHeldRewards(Engine& engine);
    // Writes the pending list with the held rewards into `batch` (read through it), when any are held; true
    // when it did, and the caller then reports the committed batch with `HeldRewardsSaved`.
    static bool AddHeldRewards(Engine& engine, PrefStore& batch);
    // A batch holding the held rewards was stored: each is kept on the stored list now, and memory holds none.
    static void HeldRewardsSaved(Engine& engine);
    static bool SetPendingRewards(Engine& engine, std::span<const int> tiers);
    // The same, written into `store` (a batch the caller commits with the payments).
    static bool SetPendingRewards(PrefStore& store, Log& log, std::span<const int> tiers);

    // The same operations for buttons and scenarios.
    void CoinsAddition(int coins) { CoinsAddition(engine(), coins); }
    void CashAddition(int cash) { CashAddition(engine(), cash); }
    void RewardedAdWatched() { RewardedAdWatched(engine()); }
};

}
