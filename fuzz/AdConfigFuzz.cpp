// The ad configuration document on arbitrary text: the brace scanner, then storing this app's entries as
// the dispatcher does. Nothing may crash, and the preference store ends either untouched or holding exactly
// one whole entry: every key of the entry, of the kind it is stored as, and nothing else.

#include <pitstop/ads/server/AdIdsConstants.h>
#include <pitstop/ads/server/AdsCallingManager.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/ads/server/AdsServerRegistration.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>


namespace {

using namespace pitstop;

struct World {
    Device device;
    MemoryPrefStore prefs;
    Registry registry;
    Services services;
    std::unique_ptr<Engine> engine;
    AdsCallingManager* dispatcher = nullptr;

    World()
    {
        register_engine_components(registry);
        register_ads_server_components(registry);
        services.device = &device;
        services.prefs = &prefs;
        engine = std::make_unique<Engine>(services, registry);
        dispatcher = &engine->create_object("Ads").add_component<AdsCallingManager>();
    }
};

bool holds(const MemoryPrefStore& prefs, std::string_view key, bool text)
{
    auto v = prefs.get(key);
    return v && (text ? std::holds_alternative<std::string>(*v) : std::holds_alternative<std::int32_t>(*v));
}

bool flag(const MemoryPrefStore& prefs, std::string_view key)
{
    auto v = prefs.find_int(key);
    return v && (*v == 0 || *v == 1);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world; // the engine is only the fuzzer's scaffolding
    world.prefs.clear();

    HttpResponse download;
    download.body.assign(reinterpret_cast<const char*>(data), size);
    if (world.dispatcher->ParseJsonToArrays(std::move(download)))
        world.dispatcher->SettingGameAdIdsToDataBase();

    const auto entries = world.prefs.entries();
    if (entries.empty())
        return 0;
    using K = AdIdsConstants;
    const bool whole = entries.size() == 13
        && world.prefs.get_string(K::BundleId) == world.device.app_id
        && flag(world.prefs, K::isStaticAdPeriorityMatters) && flag(world.prefs, K::isBannerAdPeriorityMatters)
        && flag(world.prefs, K::isRewardedAdPeriorityMatters)
        && world.prefs.find_int(K::doesIdsUpdated) == 1
        && holds(world.prefs, K::StaticAdPeriority, true) && holds(world.prefs, K::BannerAdPeriority, true)
        && holds(world.prefs, K::RewardedAdPeriority, true) && holds(world.prefs, K::UnityAdIds, true)
        && holds(world.prefs, K::AdmobBannerAdIds, true) && holds(world.prefs, K::AdmobInsterstitialAdIds, true)
        && holds(world.prefs, K::AdmobRewardedAdIds, true) && holds(world.prefs, K::AdmobAppIds, true);
    if (!whole)
        __builtin_trap();
    return 0;
}
