#pragma once
// The rules of the gun store as a model: the owned list starts as what is stored (the one gun 0 while
// nothing is), gains the scene's starting gun exactly once, together with the starting-gun marker (unless it
// was bought before the grant could be written), and
// otherwise changes only by a purchase, which adds exactly the gun bought, once, for exactly its catalogue
// price. A write the store refused changes nothing: the list stays as the model has it.
//
// What it learns from: the "gun bought" events of the trace, the stored owned list and marker, and the
// catalogue's prices and starting gun as the scene set them. The coins themselves are the "coins"
// invariant's: it holds the stored balance to the trace's prices, which this model holds to the catalogue.

#include <pitstop/simulation/RuleModel.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace pitstop {

class GunStoreModel : public RuleModel {
public:
    GunStoreModel() : RuleModel("gun store") {}

    void on_rebase(Simulation& sim) override;
    void on_event(Simulation& sim, const TraceEvent& e) override;
    void on_store(Simulation& sim) override;

private:
    std::optional<std::vector<int>> owned_; // nullopt while what is stored does not decode
    std::int64_t marker_ = 0;
    SceneSettings catalogue_ { "Store", { "price", "unlockGunDefult" } };
};

}
