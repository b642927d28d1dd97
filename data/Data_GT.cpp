/*
 * Adds coins and cash to the balance held by GameData, and routes a watched video's reward either
 * to an active store component or onto a persistent pending list. A new reward is appended to
 * everything still owed and written in one go; if that write is refused, the tier joins the held
 * list in DataGlobals. Later writes, made here or in a caller's batch, carry the held tiers along.
 * The held list may be cleared only after such a write has succeeded, which is why AddHeldRewards
 * and HeldRewardsSaved are separate steps.
 */
#include <pitstop/data/Data_GT.h>

#include <pitstop/services/Trace.h>
#include <pitstop/data/GameData.h>
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/data/TypedPrefs.h>
#include <pitstop/services/SyncedPrefs.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/engine/Registry.h>

#include <limits>
#include <string>
#include <utility>

namespace pitstop {

std::int32_t clamp_to_int32(std::int64_t value)
{
    // Callers add in 64 bits first, so the true sum arrives here: 2147483600 + 100 gives
    // 2147483700, which is returned as 2147483647.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

namespace {

GameData* game_data(Engine& engine, const char* caller)
{
    // The caller's name goes into the error line, so the log shows which operation had no
    // GameData; the null result makes that operation stop without touching a balance.
    auto* data = GameData::Instance(engine);
    if (!data)
        engine.log().error(std::string(caller) + ": no GameData in the scene");
    return data;
}

// The rewarded-video store lives in a library built on this one, so it is reached by its registered name.
Component* active_watch_video_store(Engine& engine)
{
    Component* found = nullptr;
    // Returning from the visitor only ends the visit of one object, so the test of `found` is what
    // keeps the first match when several stores are active.
    engine.visit_placed([&](GameObject& o) {
        if (found || !o.active_in_hierarchy())
            return;
        for (auto& c : o.components())
            if (!c->removed() && c->enabled() && c->type_name() == "WatchVideoStore") {
                found = c.get();
                return;
            }
    });
    return found;
}

}

void Data_GT::on_start() { engine().keep_across_scenes(object()); }

void Data_GT::CoinsAddition(Engine& engine, int coins)
{
    auto* data = game_data(engine, "CoinsAddition");
    if (!data)
        return;
    data->SetCoins(saturating_add(data->GetCoins(), coins));
    engine.log().info(std::to_string(coins) + " Coins Added");
}

void Data_GT::CashAddition(Engine& engine, int cash)
{
    auto* data = game_data(engine, "CashAddition");
    if (!data)
        return;
    data->SetCash(saturating_add(data->GetCash(), cash));
    engine.log().info(std::to_string(cash) + " Gold Added");
}

void Data_GT::RewardedAdWatched(Engine& engine)
{
    engine.log().info("Reward Received");
    int tier = GlobalConstant::get(engine).watchVideo;
    if (auto* store = active_watch_video_store(engine)) {
        // A store registered without this operation falls through to the pending list, just like
        // no store at all.
        if (const auto* op = store->type().operation("WatchVideoSuccess")) {
            engine.guarded(*store, "WatchVideoSuccess", [&] { op->call(*store, Json(tier)); });
            return;
        }
    }
    KeepPendingReward(engine, tier);
}

namespace {

// A reward now on the stored list; `held` when it waited in memory for the write.
void report_kept(Engine& engine, int tier, bool held)
{
    TraceEvent event { .kind = TraceKind::Reward, .name = "pending", .args = { { "tier", std::to_string(tier) } } };
    if (held)
        event.args.push_back({ "held", "true" });
    record_event(engine.services().trace, std::move(event));
    engine.log().info("Reward for tier " + std::to_string(tier) + " kept until the rewarded-video store opens");
}

std::vector<int> stored_pending_rewards(PrefStore& store, Log& log)
{
    // With no key there is nothing to decode, so the list is empty.
    if (!store.has_key(Data_GT::pending_rewards_key))
        return {};
    return TypedPrefs(store, log).GetIntArray(Data_GT::pending_rewards_key);
}

}

void Data_GT::KeepPendingReward(Engine& engine, int tier)
{
    // The player watched the video: the reward kept for later is money, synced before it is reported kept.
    // A store that refuses it leaves it in memory, to go with the next write the store takes.
    auto pending = PendingRewards(engine);
    // `pending` already contains the tiers held earlier, so this write saves them too. With {1}
    // stored, {2} held and a new tier 3, it stores {1, 2, 3}. If the write is refused, only 3 is
    // added to the held list, because 2 is still there.
    pending.push_back(tier);
    SyncedPrefs synced(*engine.services().prefs);
    if (!TypedPrefs(synced, engine.log()).SetIntArray(pending_rewards_key, pending)) {
        engine.globals<DataGlobals>().held_rewards.push_back(tier);
        engine.log().error("Reward for tier " + std::to_string(tier)
            + " could not be saved; it is kept in memory until the store takes a write");
        return;
    }
    // The earlier held tiers went out with this write; leaving them in memory would make
    // PendingRewards count them twice.
    HeldRewardsSaved(engine);
    report_kept(engine, tier, false);
}

std::vector<int> Data_GT::PendingRewards(Engine& engine)
{
    auto pending = stored_pending_rewards(*engine.services().prefs, engine.log());
    const auto& held = engine.globals<DataGlobals>().held_rewards;
    // Equal tiers are not merged, since each entry stands for one reward: {1} stored and {1} held
    // gives {1, 1}.
    pending.insert(pending.end(), held.begin(), held.end());
    return pending;
}

bool Data_GT::HasHeldRewards(Engine& engine) { return !engine.globals<DataGlobals>().held_rewards.empty(); }

bool Data_GT::AddHeldRewards(Engine& engine, PrefStore& batch)
{
    const auto& held = engine.globals<DataGlobals>().held_rewards;
    if (held.empty())
        return false;
    // Reading through the batch picks up a shortened list the caller has already written there, so
    // rewards just paid do not come back.
    auto pending = stored_pending_rewards(batch, engine.log());
    pending.insert(pending.end(), held.begin(), held.end());
    SetPendingRewards(batch, engine.log(), pending);
    // True means that held tiers were put into the batch, not that they are stored; the caller's
    // commit decides that.
    return true;
}

void Data_GT::HeldRewardsSaved(Engine& engine)
{
    // The list is emptied before the reports go out, and a second call finds nothing left to
    // report.
    const auto held = std::exchange(engine.globals<DataGlobals>().held_rewards, {});
    for (int tier : held)
        report_kept(engine, tier, true);
}

bool Data_GT::SetPendingRewards(Engine& engine, std::span<const int> tiers)
{
    return SetPendingRewards(*engine.services().prefs, engine.log(), tiers);
}

bool Data_GT::SetPendingRewards(PrefStore& store, Log& log, std::span<const int> tiers)
{
    // An empty list is represented by the absence of the key, and an already absent key counts as
    // success without a write.
    if (tiers.empty())
        return !store.has_key(pending_rewards_key) || store.delete_key(pending_rewards_key, Durability::PowerLoss);
    SyncedPrefs synced(store);
    return TypedPrefs(synced, log).SetIntArray(pending_rewards_key, tiers).ok();
}

void Data_GT::register_type(Registry& r)
{
    // The static functions share these names, so the casts select the member overloads that use
    // the component's own engine.
    TypeBuilder<Data_GT>(r, "Data_GT")
        .op("CoinsAddition", static_cast<void (Data_GT::*)(int)>(&Data_GT::CoinsAddition))
        .op("CashAddition", static_cast<void (Data_GT::*)(int)>(&Data_GT::CashAddition))
        .op("RewardedAdWatched", static_cast<void (Data_GT::*)()>(&Data_GT::RewardedAdWatched));
}

}
