/*
 * Follows an expected list of owned guns beside the stored one and fails when the two differ. A
 * rebase takes the list and the marker from the store, traced purchases extend the list as they
 * are read, and a store check adds the starting gun when the marker changes and then compares.
 * Purchases therefore have to be read before the store check that follows them, or a gun just
 * bought would look like one too many.
 */
#include <pitstop/simulation/GunStoreModel.h>

#include <pitstop/base/JsonText.h>
#include <pitstop/services/PrefStore.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>

namespace pitstop {

namespace {

constexpr const char* owned_key = "PurchasedItem";
constexpr const char* marker_key = "gunDefult";

// The owned list as the game reads it: the one gun 0 while nothing is stored.
std::optional<std::vector<int>> stored_owned(const PrefStore& store)
{
    if (!store.has_key(owned_key))
        return std::vector<int> { 0 };
    return stored_int_array(store, owned_key);
}

std::vector<int> sorted(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

}

void GunStoreModel::on_rebase(Simulation& sim)
{
    owned_ = stored_owned(sim.prefs());
    marker_ = sim.prefs().get_int(marker_key, 0);
}

void GunStoreModel::on_event(Simulation& sim, const TraceEvent& e)
{
    if (e.kind == TraceKind::Run && e.name == "scene load")
        catalogue_.look(sim.engine());
    if (e.kind != TraceKind::Purchase || e.name != "gun bought")
        return;
    auto gun = trace_number(e, "gun");
    auto price = trace_number(e, "price");
    if (!gun || !price)
        return fail("a purchase was traced without its gun or its price");
    catalogue_.look(sim.engine());
    auto prices = catalogue_.get("price");
    if (!prices)
        return; // a store never seen: the owned list is followed, the price cannot be judged
    auto catalogue = whole_numbers(*prices);
    // Valid guns are the indices of the price list: with five prices, guns 0 to 4 pass, and -1 or
    // 5 fails.
    if (*gun < 0 || std::size_t(*gun) >= catalogue.size())
        return fail("gun " + std::to_string(*gun) + " was bought; the catalogue has " + std::to_string(catalogue.size())
            + " guns");
    if (*price != catalogue[std::size_t(*gun)])
        return fail("gun " + std::to_string(*gun) + " was bought for " + std::to_string(*price) + " coins; its price is "
            + std::to_string(catalogue[std::size_t(*gun)]));
    // Without a decoded list the price has still been judged, but there is nothing to add the gun
    // to.
    if (!owned_)
        return;
    if (std::find(owned_->begin(), owned_->end(), int(*gun)) != owned_->end())
        return fail("gun " + std::to_string(*gun) + " was bought while the owned list " + list_text(*owned_)
            + " already held it");
    owned_->push_back(int(*gun));
}

void GunStoreModel::on_store(Simulation& sim)
{
    const auto& store = sim.prefs();
    const std::int64_t marker = store.get_int(marker_key, 0);
    if (marker != marker_) {
        // The marker may only go from 0 to 1; any other change, such as 1 back to 0, fails.
        if (marker_ != 0 || marker != 1)
            return fail("the starting-gun marker went from " + std::to_string(marker_) + " to " + std::to_string(marker));
        marker_ = marker;
        catalogue_.look(sim.engine());
        auto granted = catalogue_.get("unlockGunDefult");
        // Gun 1 is assumed while the scene's own setting has not been seen.
        int gun = 1;
        if (granted)
            (void)json_whole(*granted, gun);
        if (owned_ && std::find(owned_->begin(), owned_->end(), gun) == owned_->end())
            owned_->push_back(gun);
    }
    auto owned = stored_owned(store);
    if (!owned || !owned_) {
        owned_ = owned; // "stored data" reports a list that does not decode; the model goes on from what is there
        return;
    }
    // Both sides are sorted, so order is ignored but repeats are not: 1, 0 matches 0, 1, while 0,
    // 1, 1 does not.
    if (sorted(*owned) != sorted(*owned_))
        fail("the stored owned list is " + list_text(*owned) + "; the starting gun and the purchases since the "
            "start make it " + list_text(*owned_));
}

}
