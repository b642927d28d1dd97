// Registers the reward bookkeeping and the process-wide store flags.

#include <pitstop/data/Data_GT.h>
#include <pitstop/data/GlobalConstant.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void register_bookkeeping_types(Registry& r)
{
    // Each cast names the exact signature to bind, so the choice stays fixed if a method has
    // overloads, and a signature that no longer exists fails to compile.
    TypeBuilder<Data_GT>(r, "Data_GT")
        .op("CoinsAddition", static_cast<void (Data_GT::*)(int)>(&Data_GT::CoinsAddition))
        .op("CashAddition", static_cast<void (Data_GT::*)(int)>(&Data_GT::CashAddition))
        .op("RewardedAdWatched", static_cast<void (Data_GT::*)()>(&Data_GT::RewardedAdWatched));

    // The explicit reference return type matters: without it the lambda would deduce a plain value
    // and copy the whole Values for each field read.
    auto flags = [](Engine& e) -> GlobalConstant::Values& { return GlobalConstant::get(e); };
    // Each reader holds its own copy of the helper, so none refers to a local of this function
    // after it returns.
    TypeBuilder<GlobalConstant>(r, "GlobalConstant")
        .static_field("watchVideo", [flags](Engine& e) { return Json(flags(e).watchVideo); })
        .static_field("isGunStor", [flags](Engine& e) { return Json(flags(e).isGunStor); })
        .static_field("isPause", [flags](Engine& e) { return Json(flags(e).isPause); })
        .static_field("isbuyItem", [flags](Engine& e) { return Json(flags(e).isbuyItem); })
        .static_field("ammoCount", [flags](Engine& e) { return Json(flags(e).ammoCount); });
}

}
